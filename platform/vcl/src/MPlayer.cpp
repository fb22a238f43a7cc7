// The media player component: each method is one MCI command; failures raise.
#include "vcl/MPlayer.h"

namespace {

// Null for dtAutoSelect: Open then leaves out MCI_OPEN_TYPE and MCI picks the device from the file
// name.
const char *DeviceTypeName(TMPDeviceTypes t) {
  switch (t) {
    case dtAVIVideo: return "avivideo";
    case dtCDAudio: return "cdaudio";
    case dtDAT: return "dat";
    case dtDigitalVideo: return "digitalvideo";
    case dtMMMovie: return "mmmovie";
    case dtOther: return "other";
    case dtOverlay: return "overlay";
    case dtScanner: return "scanner";
    case dtSequencer: return "sequencer";
    case dtVCR: return "vcr";
    case dtVideodisc: return "videodisc";
    case dtWaveAudio: return "waveaudio";
    case dtAutoSelect: break;
  }
  return nullptr;
}

}  // namespace

TMediaPlayer::TMediaPlayer(TComponent *owner) : TComponent(owner) {}

TMediaPlayer::~TMediaPlayer() {
  // Sent directly and not through Close, which can raise; an exception leaving a destructor would
  // end the program.
  if (deviceId_ != 0) mciSendCommandA(deviceId_, MCI_CLOSE, 0, 0);
}

String TMediaPlayer::ErrorMessage() const {
  char text[256];
  mciGetErrorStringA(error_, text, sizeof text);
  return text;
}

void TMediaPlayer::CheckIfOpen() const {
  if (deviceId_ == 0) throw EMCIDeviceError(vcl::texts::SMCINotOpen);
}

// Keeps the result in error_, where ErrorMessage finds it, and raises on failure. It does not
// check for an open device: callers do that with CheckIfOpen, and Open has to send with id 0.
void TMediaPlayer::Send(UINT msg, DWORD_PTR flags, void *params) {
  error_ = mciSendCommandA(deviceId_, msg, flags, reinterpret_cast<DWORD_PTR>(params));
  if (error_ != 0) throw EMCIDeviceError(ErrorMessage());
}

// Good for one command: reading the flag clears it, so the command after that returns without
// waiting.
DWORD_PTR TMediaPlayer::WaitFlag() {
  DWORD_PTR f = wait_ ? MCI_WAIT : 0;
  wait_ = false;
  return f;
}

// Sent without WaitFlag, so the Mode check in Pause leaves a pending wait to the pause or resume
// that follows.
DWORD TMediaPlayer::Status(DWORD item) {
  CheckIfOpen();
  MCI_STATUS_PARMS p{};
  p.dwItem = item;
  Send(MCI_STATUS, MCI_STATUS_ITEM, &p);
  return DWORD(p.dwReturn);
}

void TMediaPlayer::Open() {
  if (deviceId_ != 0) Close();
  MCI_OPEN_PARMSA p{};
  DWORD_PTR flags = WaitFlag();
  if (const char *type = DeviceTypeName(deviceType_)) {
    p.lpstrDeviceType = type;
    flags |= MCI_OPEN_TYPE;
  }
  if (!fileName_.empty()) {
    p.lpstrElementName = fileName_.c_str();
    flags |= MCI_OPEN_ELEMENT;
  }
  if (shareable_) flags |= MCI_OPEN_SHAREABLE;
  Send(MCI_OPEN, flags, &p);
  // Reached when MCI_OPEN succeeded; a failed open raises above and leaves the player closed.
  deviceId_ = p.wDeviceID;
  MCI_SET_PARMS set{};
  // Position, Length and SetPosition count in this unit, so 1500 means 1.5 seconds.
  set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  Send(MCI_SET, MCI_SET_TIME_FORMAT, &set);
}

void TMediaPlayer::Close() {
  if (deviceId_ == 0) return;
  MCI_GENERIC_PARMS p{};
  MCIDEVICEID id = deviceId_;
  // Cleared before the command, so that even a failed close leaves the player closed and the
  // destructor does not send a second one.
  deviceId_ = 0;
  error_ = mciSendCommandA(id, MCI_CLOSE, WaitFlag(), reinterpret_cast<DWORD_PTR>(&p));
  if (error_ != 0) throw EMCIDeviceError(ErrorMessage());
}

void TMediaPlayer::Play() {
  CheckIfOpen();
  // At the end there is nothing left to play, so the device goes back to the start first.
  if (autoRewind_ && Position() >= Length()) Rewind();
  MCI_PLAY_PARMS p{};
  Send(MCI_PLAY, WaitFlag(), &p);
}

void TMediaPlayer::Stop() {
  CheckIfOpen();
  MCI_GENERIC_PARMS p{};
  Send(MCI_STOP, WaitFlag(), &p);
}

void TMediaPlayer::Pause() {
  CheckIfOpen();
  // Works as a toggle: a second call resumes.
  if (Mode() == mpPaused) {
    Resume();
    return;
  }
  MCI_GENERIC_PARMS p{};
  Send(MCI_PAUSE, WaitFlag(), &p);
}

void TMediaPlayer::Resume() {
  CheckIfOpen();
  MCI_GENERIC_PARMS p{};
  Send(MCI_RESUME, WaitFlag(), &p);
}

void TMediaPlayer::Rewind() {
  CheckIfOpen();
  MCI_SEEK_PARMS p{};
  Send(MCI_SEEK, WaitFlag() | MCI_SEEK_TO_START, &p);
}

int TMediaPlayer::Position() { return int(Status(MCI_STATUS_POSITION)); }

void TMediaPlayer::SetPosition(int value) {
  CheckIfOpen();
  MCI_SEEK_PARMS p{};
  // Negative values go to the start; cast unchecked, -1 would become 4294967295.
  p.dwTo = DWORD(value < 0 ? 0 : value);
  Send(MCI_SEEK, WaitFlag() | MCI_TO, &p);
}

int TMediaPlayer::Length() { return int(Status(MCI_STATUS_LENGTH)); }

TMPModes TMediaPlayer::Mode() {
  // Answers without a device, where Status would raise.
  if (deviceId_ == 0) return mpNotReady;
  switch (Status(MCI_STATUS_MODE)) {
    case MCI_MODE_STOP: return mpStopped;
    case MCI_MODE_PLAY: return mpPlaying;
    case MCI_MODE_RECORD: return mpRecording;
    case MCI_MODE_SEEK: return mpSeeking;
    case MCI_MODE_PAUSE: return mpPaused;
    case MCI_MODE_OPEN: return mpOpen;
    default: return mpNotReady;
  }
}
