// Jpeg unit: JPEG pictures on libjpeg, decoded to 24 bits or quantized to 8 bits.
#pragma once

#include <memory>
#include <vector>

#include "vcl/Graphics.h"

enum TJPEGPixelFormat { jf24Bit, jf8Bit };
enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
enum TJPEGPerformance { jpBestQuality, jpBestSpeed };

// A libjpeg failure; the message is "JPEG error #n" with libjpeg's message code.
class EJPEG : public EInvalidGraphic {
public:
  using EInvalidGraphic::EInvalidGraphic;
};

class TJPEGImage : public TGraphic {
public:
  // PixelFormat starts at jf8Bit when the machine's display shows 256 colours or fewer.
  TJPEGImage();
  ~TJPEGImage() override;
  TJPEGImage(const TJPEGImage &) = delete;
  TJPEGImage &operator=(const TJPEGImage &) = delete;

  int Width() const override;
  int Height() const override;
  // The size comes from the data; setting it is ignored as the class library does.
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  bool Empty() const override;

  // Reads the whole rest of the stream and decodes it; corrupt data raise EJPEG and leave
  // the picture as it was.
  void LoadFromStream(TStream *stream) override;
  // Writes the JPEG data, compressing the held bitmap first when there is none.
  void SaveToStream(TStream *stream) override;
  void LoadFromBytes(const uint8_t *data, size_t size);

  int CompressionQuality() const { return quality_; }
  void SetCompressionQuality(int q);
  bool ProgressiveEncoding() const { return progressive_; }
  void SetProgressiveEncoding(bool p) { progressive_ = p; }
  bool Grayscale() const { return grayscale_; }
  void SetGrayscale(bool g);
  // Decoded output: 24-bit colour, or 8 bits with at most 236 colours (libjpeg's two-pass
  // quantizer with Floyd-Steinberg dithering) and a 256-entry colour table.
  TJPEGPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TJPEGPixelFormat pf);
  TJPEGScale Scale() const { return scale_; }
  void SetScale(TJPEGScale s);
  bool Smoothing() const { return smoothing_; }
  void SetSmoothing(bool s);
  TJPEGPerformance Performance() const { return performance_; }
  void SetPerformance(TJPEGPerformance p);

  // Compresses the held bitmap into JPEG data in memory: 24-bit RGB input, the library's
  // default parameters, then CompressionQuality with baseline forced.
  void Compress();
  void DIBNeeded();
  void JPEGNeeded();
  // The decoded picture (decoded on first use).
  TBitmap *Bitmap();
  const std::vector<uint8_t> &Data() const { return data_; }

  void Draw(TCanvas *canvas, const TRect &r) override;
  vcl::qt::Image ToImage() const override;
  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TJPEGImage>(); }

protected:
  void AssignTo(TPersistent *dest) override;
  void Clear() override;
  bool CopyFrom(TPersistent *source) override;

private:
  void FreeBitmap();
  template <class T>
  void SetDecoding(T &option, T value);
  std::vector<uint8_t> data_;
  std::unique_ptr<TBitmap> bitmap_;
  int width_ = 0;
  int height_ = 0;
  int quality_ = 90;
  bool progressive_ = false;
  bool grayscale_ = false;
  TJPEGPixelFormat pixelFormat_ = jf24Bit;
  TJPEGScale scale_ = jsFullSize;
  bool smoothing_ = true;
  TJPEGPerformance performance_ = jpBestQuality;
};
