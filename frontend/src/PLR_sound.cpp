// The sound panel: playing by extension, the idle-time display, Next/Previous and the volume slider.
#include <exception>
#include <string>

#include "frontend/PLR.h"

namespace {

// Play sources (the MP3 player's Tag) and play kinds (the sound timer's Tag).
constexpr int kSourceBrowser = 1;
constexpr int kSourceMainList = 2;
constexpr int kKindMediaPlayer = 0;
constexpr int kKindMpeg = 1;

// The text from the last dot of the file name on ("" when the name has none).
std::string Extension(const std::string &path) {
  size_t dot = path.find_last_of(".\\:");
  if (dot == std::string::npos || path[dot] != '.')
    return "";
  return path.substr(dot);
}

std::string Upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The LED text of a play position in milliseconds: seconds and hundredths from the leading digits;
// below 10 the previous text stays.
std::string SoundPositionText(int Position, const std::string &Previous) {
  const std::string s = std::to_string(Position);
  if (Position >= 10000)
    return s.substr(0, 2) + ":" + s.substr(2, 2);
  if (Position >= 1000)
    return "0" + s.substr(0, 1) + ":" + s.substr(1, 2);
  if (Position >= 100)
    return "00:" + s.substr(0, 2);
  if (Position >= 10)
    return "00:0" + s.substr(0, 1);
  return Previous;
}

}  // namespace

void TMain::Play(const std::string &FileName) {
  const std::string ext = Extension(FileName);
  auto media = [&](TMPDeviceTypes type) {
    try {
      MediaPlayer1->SetDeviceType(type);
      MediaPlayer1->SetFileName(FileName);
      MediaPlayer1->Open();
      MediaPlayer1->Play();
      soundtimer->SetTag(kKindMediaPlayer);
    } catch (const std::exception &) {
    }
  };
  if (Upper(ext) == ".WAV" || ext == ".snd" || ext == ".SND") {
    media(dtWaveAudio);
  } else if (ext == ".mp3" || ext == ".MP3") {
    try {
      if (MPEGPlayer1) {
        MPEGPlayer1->SetStreamName(FileName);
        soundtimer->SetTag(kKindMpeg);
        MPEGPlayer1->Play();
      }
    } catch (const std::exception &) {
    }
  } else if (ext == ".rmi" || ext == ".RMI" || ext == ".mid" || ext == ".MID") {
    media(dtSequencer);
  }
  // A new play may make a player readable again that failed before.
  positionUnreadable_ = false;
  Application->OnIdle = [this](TObject *Sender, bool &Done) { Sound(Sender, Done); };
}

bool TMain::ReadPlayPosition(int &Position, bool &AtEnd) {
  if (positionUnreadable_)
    return false;
  try {
    if (soundtimer->Tag() == kKindMpeg) {
      if (!MPEGPlayer1)
        return false;
      const int raw = MPEGPlayer1->GetCurrentPos();
      AtEnd = raw == MPEGPlayer1->StreamLength;
      Position = raw / 100;
    } else {
      Position = MediaPlayer1->Position();
      AtEnd = Position == MediaPlayer1->Length();
    }
    return true;
  } catch (const std::exception &) {
    // A player that cannot tell its position (no decoder library, nothing open) is not asked
    // again until the next play: one error per idle pass would bury the user in boxes.
    positionUnreadable_ = true;
    return false;
  }
}

void TMain::Sound(TObject *Sender, bool &Done) {
  Done = false;
  Stuff1->PollMeters();
  int position = 0;
  bool atEnd = false;
  if (ReadPlayPosition(position, atEnd)) {
    if (atEnd) {
      left->SetPosition(0);
      right->SetPosition(0);
      return;
    }
    SoundPosition1->SetCaption(std::to_string(position));
    SoundPosition->SetCaption(SoundPositionText(position, SoundPosition->Caption()));
  }
  left->SetPosition(Stuff1->LeftChannel());
  right->SetPosition(Stuff1->RightChannel());
}

void TMain::Play1Click(TObject *Sender) {
  switch (MPEGPlayer1 ? MPEGPlayer1->Tag() : 0) {
  case kSourceBrowser:
    Play(FileListBox1->FileName());
    break;
  case kSourceMainList:
    Play(MainList->Items()->Strings(MainList->ItemIndex()));
    break;
  default:
    break;
  }
}

void TMain::Stop1Click(TObject *Sender) {
  try {
    MediaPlayer1->Stop();
  } catch (const std::exception &) {
  }
  try {
    if (MPEGPlayer1)
      MPEGPlayer1->Stop();
  } catch (const std::exception &) {
  }
}

void TMain::PlaySoundIndex() {
  switch (MPEGPlayer1 ? MPEGPlayer1->Tag() : 0) {
  case kSourceBrowser:
    // The bare name as the browser lists it, found in the browsed (current) folder.
    Play(FileListBox1->Items()->Strings(SoundIndex));
    break;
  case kSourceMainList:
    Play(MainList->Items()->Strings(SoundIndex));
    break;
  default:
    break;
  }
}

void TMain::Button1Click(TObject *Sender) {
  if (SoundIndex < SoundLast)
    ++SoundIndex;
  PlaySoundIndex();
}

void TMain::RevClick(TObject *Sender) {
  if (SoundIndex > 0)
    --SoundIndex;
  PlaySoundIndex();
}

void TMain::ComboBox11Change(TObject *Sender) {
  ComboBox22->Items()->Clear();
  if (!AudioMixer1->Destinations)
    return;
  TMixerDestination *destination = AudioMixer1->Destinations->Get(ComboBox11->ItemIndex());
  ComboBox22->Items()->Add(std::string(destination->LineInfo.szName).substr(0, 64));
  for (int k = 0; k < destination->Connections->Count(); ++k)
    ComboBox22->Items()->Add(std::string(destination->Connections->Get(k)->LineInfo.szName).substr(0, 64));
  if (ComboBox22->Items()->Count() > 0) {
    ComboBox22->SetItemIndex(0);
    ComboBox22Change(ComboBox22);
  }
}

void TMain::ComboBox22Change(TObject *Sender) {
  int leftVol = -1, rightVol = -1, mute = -1;
  bool volDisabled = false, muteDisabled = false;
  AudioMixer1->GetVolume(ComboBox11->ItemIndex(), ComboBox22->ItemIndex() - 1, leftVol, rightVol, mute, volDisabled,
                         muteDisabled);
  volume->SetPosition(leftVol);
}

void TMain::volumeMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  VolumeDragging = true;
}

void TMain::volumeMouseMove(TObject *Sender, TShiftState Shift, int X, int Y) {
  if (!VolumeDragging)
    return;
  // Without a chosen line (no mixer, or one without destinations) there is nothing to set.
  if (ComboBox11->ItemIndex() < 0 || ComboBox22->ItemIndex() < 0)
    return;
  AudioMixer1->SetVolume(ComboBox11->ItemIndex(), ComboBox22->ItemIndex() - 1, volume->Position(), -1, 0);
}

void TMain::volumeMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  VolumeDragging = false;
}

void TMain::BindSoundEvents() {
  Play1->OnClick = [this](TObject *s) { Play1Click(s); };
  Stop1->OnClick = [this](TObject *s) { Stop1Click(s); };
  Button1->OnClick = [this](TObject *s) { Button1Click(s); };
  Rev->OnClick = [this](TObject *s) { RevClick(s); };
  ComboBox11->OnChange = [this](TObject *s) { ComboBox11Change(s); };
  ComboBox22->OnChange = [this](TObject *s) { ComboBox22Change(s); };
  volume->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
    volumeMouseDown(s, b, sh, x, y);
  };
  volume->OnMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { volumeMouseMove(s, sh, x, y); };
  volume->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
    volumeMouseUp(s, b, sh, x, y);
  };
}
