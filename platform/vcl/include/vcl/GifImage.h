// GIF pictures on giflib, registered for "gif": the first frame over the logical screen,
// with its transparent colour.
#pragma once

#include <memory>
#include <vector>

#include "vcl/Graphics.h"

class TGIFImage : public TGraphic {
public:
  TGIFImage();
  ~TGIFImage() override;
  TGIFImage(const TGIFImage &) = delete;
  TGIFImage &operator=(const TGIFImage &) = delete;

  int Width() const override;
  int Height() const override;
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  bool Empty() const override { return data_.empty(); }

  // Corrupt or truncated data raise EInvalidGraphic "Invalid image" and keep the picture.
  void LoadFromStream(TStream *stream) override;
  void LoadFromBytes(const uint8_t *data, size_t size);
  // Writes the GIF data as loaded.
  void SaveToStream(TStream *stream) override;

  bool Transparent() const override { return transparentIndex_ >= 0; }
  int TransparentIndex() const { return transparentIndex_; }
  bool Interlaced() const { return interlaced_; }
  // The current frame as an 8-bit bitmap with the frame's colour table.
  TBitmap *Bitmap() const { return bitmap_.get(); }

  void Draw(TCanvas *canvas, const TRect &r) override;
  vcl::qt::Image ToImage() const override;
  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TGIFImage>(); }

protected:
  void AssignTo(TPersistent *dest) override;
  void Clear() override;
  bool CopyFrom(TPersistent *source) override;

private:
  std::vector<uint8_t> data_;
  std::unique_ptr<TBitmap> bitmap_;
  int transparentIndex_ = -1;
  bool interlaced_ = false;
};
