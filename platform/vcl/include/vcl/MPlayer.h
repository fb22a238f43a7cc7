// Unit MPlayer: the media player component over the media control interface (MCI).
// Non-visual here: the programs keep it hidden, so no button bar is drawn.
#pragma once

#include "vcl/Classes.h"
#include "vcl/SysUtils.h"
#include "win/mmsystem.h"

enum TMPDeviceTypes {
  dtAutoSelect,
  dtAVIVideo,
  dtCDAudio,
  dtDAT,
  dtDigitalVideo,
  dtMMMovie,
  dtOther,
  dtOverlay,
  dtScanner,
  dtSequencer,
  dtVCR,
  dtVideodisc,
  dtWaveAudio
};
enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };
enum TMPTimeFormats { tfMilliseconds };

// Every failure of the player: the media control interface's own text for the error.
VCL_EXCEPTION(EMCIDeviceError, Exception);

namespace vcl::texts {
inline constexpr const char *SMCINotOpen = "No MCI device open";
}

class TMediaPlayer : public TComponent {
 public:
  explicit TMediaPlayer(TComponent *owner);
  ~TMediaPlayer() override;

  TMPDeviceTypes DeviceType() const { return deviceType_; }
  void SetDeviceType(TMPDeviceTypes value) { deviceType_ = value; }
  // A Windows path; it is looked up when Open runs.
  const String &FileName() const { return fileName_; }
  void SetFileName(const String &value) { fileName_ = value; }
  // Play at the end of the media starts again from its beginning.
  bool AutoRewind() const { return autoRewind_; }
  void SetAutoRewind(bool value) { autoRewind_ = value; }
  // The next command waits until it is done (Play: until the end); cleared by every command.
  bool Wait() const { return wait_; }
  void SetWait(bool value) { wait_ = value; }
  bool Shareable() const { return shareable_; }
  void SetShareable(bool value) { shareable_ = value; }
  TMPTimeFormats TimeFormat() const { return tfMilliseconds; }

  // Closes what was open first; raises EMCIDeviceError when the device or file fails.
  void Open();
  void Close();
  // Returns at once; the media plays on. Raises EMCIDeviceError when nothing is open.
  void Play();
  void Stop();
  // Pauses a playing device, resumes a paused one.
  void Pause();
  void Resume();
  void Rewind();

  // Milliseconds; raise EMCIDeviceError when nothing is open.
  int Position();
  void SetPosition(int value);
  int Length();
  // mpNotReady while nothing is open.
  TMPModes Mode();
  MCIDEVICEID DeviceID() const { return deviceId_; }
  // The last command's MCI result (0 = success) and its text.
  MCIERROR Error() const { return error_; }
  String ErrorMessage() const;

 private:
  void CheckIfOpen() const;
  // Sends a command; raises EMCIDeviceError with the MCI text when it fails.
  void Send(UINT msg, DWORD_PTR flags, void *params);
  DWORD_PTR WaitFlag();
  DWORD Status(DWORD item);

  TMPDeviceTypes deviceType_ = dtAutoSelect;
  String fileName_;
  bool autoRewind_ = true;
  bool wait_ = false;
  bool shareable_ = false;
  MCIDEVICEID deviceId_ = 0;
  MCIERROR error_ = 0;
};
