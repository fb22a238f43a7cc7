// winmm's share: wave output, the media control interface (MCI) and the mixer API,
// plus the host-side wave output that MCI and outside decoder libraries play into.
//
// Records keep their 32-bit Windows sizes (WAVEFORMATEX 18, MMTIME 12, MIXERCAPS 48, MIXERLINE 168, MIXERCONTROL 148,
// MIXERLINECONTROLS 24, MIXERCONTROLDETAILS 24). The two pointer fields that would grow
// on a 64-bit host (pamxctrl, paDetails) are MMPTR32 values: 4 bytes that assign from
// and convert to a host pointer (see MMPTR32 below). dwUser of MIXERLINE is 32 bits.
#pragma once

#include "win/windef.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using MMRESULT = UINT;
using MCIERROR = DWORD;
using MCIDEVICEID = UINT;
using MMVERSION = UINT;
using HWAVEOUT = struct HWAVEOUT__ *;
using HMIXER = struct HMIXER__ *;
using HMIXEROBJ = struct HMIXEROBJ__ *;
using LPHWAVEOUT = HWAVEOUT *;
using LPHMIXER = HMIXER *;

namespace w9x::detail {
// Slot table behind MMPTR32: a pointer stored in a 4-byte field is kept in a ring of
// slots and the field holds the slot number. A value stays readable until the ring
// has been written 65535 more times, far beyond the life of a request record.
uint32_t StorePointer32(void *p);
void *LoadPointer32(uint32_t slot);
}  // namespace w9x::detail

// A host pointer in a 32-bit field: `rec.paDetails = buffer;` and `T *p = rec.paDetails;`.
template <class T>
class MMPTR32 {
 public:
  MMPTR32() = default;
  MMPTR32(T *p) : slot_(w9x::detail::StorePointer32(const_cast<void *>(static_cast<const void *>(p)))) {}
  MMPTR32 &operator=(T *p) {
    slot_ = w9x::detail::StorePointer32(const_cast<void *>(static_cast<const void *>(p)));
    return *this;
  }
  MMPTR32 &operator=(std::nullptr_t) {
    slot_ = 0;
    return *this;
  }
  T *get() const { return static_cast<T *>(w9x::detail::LoadPointer32(slot_)); }
  operator T *() const { return get(); }
  T *operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  uint32_t slot_ = 0;
};

// ---- result codes ----
#define MMSYSERR_NOERROR 0
#define MMSYSERR_BASE 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_NOTENABLED 3
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_BADERRNUM 9
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11
#define MMSYSERR_HANDLEBUSY 12
#define MMSYSERR_INVALIDALIAS 13
#define MMSYSERR_BADDB 14
#define MMSYSERR_KEYNOTFOUND 15
#define MMSYSERR_READERROR 16
#define MMSYSERR_WRITEERROR 17
#define MMSYSERR_DELETEERROR 18
#define MMSYSERR_VALNOTFOUND 19
#define MMSYSERR_NODRIVERCB 20
#define WAVERR_BASE 32
#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34
#define MIXERR_BASE 1024
#define MIXERR_INVALLINE 1024
#define MIXERR_INVALCONTROL 1025
#define MIXERR_INVALVALUE 1026

// ---- callbacks and messages ----
#define CALLBACK_TYPEMASK 0x00070000L
#define CALLBACK_NULL 0x00000000L
#define CALLBACK_WINDOW 0x00010000L
#define CALLBACK_FUNCTION 0x00030000L
#define CALLBACK_THREAD 0x00020000L
#define CALLBACK_EVENT 0x00050000L
#define MM_MCINOTIFY 0x3B9
#define MM_WOM_OPEN 0x3BB
#define MM_WOM_CLOSE 0x3BC
#define MM_WOM_DONE 0x3BD
#define MM_MIXM_LINE_CHANGE 0x3D0
#define MM_MIXM_CONTROL_CHANGE 0x3D1

// ---- wave output ----
#define WAVE_MAPPER (static_cast<UINT>(-1))
#define WAVE_FORMAT_PCM 1
#define WAVE_FORMAT_QUERY 0x0001
#define WHDR_DONE 0x00000001
#define WHDR_PREPARED 0x00000002
#define WHDR_BEGINLOOP 0x00000004
#define WHDR_ENDLOOP 0x00000008
#define WHDR_INQUEUE 0x00000010
#define TIME_MS 0x0001
#define TIME_SAMPLES 0x0002
#define TIME_BYTES 0x0004

#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
using LPWAVEFORMATEX = WAVEFORMATEX *;
using LPCWAVEFORMATEX = const WAVEFORMATEX *;

struct WAVEHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR *lpNext;
  DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR *;

#define TIME_SMPTE 0x0008
#define TIME_MIDI 0x0010
#define TIME_TICKS 0x0020
struct MMTIME {
  UINT wType;
  union {
    DWORD ms;
    DWORD sample;
    DWORD cb;
    DWORD ticks;
    struct {
      BYTE hour;
      BYTE min;
      BYTE sec;
      BYTE frame;
      BYTE fps;
      BYTE dummy;
      BYTE pad[2];
    } smpte;
    struct {
      DWORD songptrpos;
    } midi;
  } u;
};
static_assert(sizeof(MMTIME) == 12);
using LPMMTIME = MMTIME *;

struct WAVEOUTCAPSA {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  CHAR szPname[32];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
  DWORD dwSupport;
};
using LPWAVEOUTCAPSA = WAVEOUTCAPSA *;
#define WAVECAPS_VOLUME 0x0004
#define WAVECAPS_LRVOLUME 0x0008

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsA(UINT_PTR uDeviceID, LPWAVEOUTCAPSA pwoc, UINT cbwoc);
// Callbacks: CALLBACK_NULL, CALLBACK_WINDOW (MM_WOM_OPEN, MM_WOM_DONE and MM_WOM_CLOSE
// posted, wParam the handle, lParam the header) or CALLBACK_FUNCTION
// (void (*)(HWAVEOUT, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2)).
MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT waveOutClose(HWAVEOUT hwo);
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveOutPause(HWAVEOUT hwo);
MMRESULT waveOutRestart(HWAVEOUT hwo);
MMRESULT waveOutReset(HWAVEOUT hwo);
MMRESULT waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt);
// Volume: low word left, high word right, 0 to 0xFFFF. It is the wave line of mixer 0.
MMRESULT waveOutGetVolume(HWAVEOUT hwo, LPDWORD pdwVolume);
MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD dwVolume);

// ---- media control interface ----
#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_KEYWORD (MCIERR_BASE + 3)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_OUT_OF_MEMORY (MCIERR_BASE + 8)
#define MCIERR_DEVICE_OPEN (MCIERR_BASE + 9)
#define MCIERR_CANNOT_LOAD_DRIVER (MCIERR_BASE + 10)
#define MCIERR_PARAM_OVERFLOW (MCIERR_BASE + 15)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_INTERNAL (MCIERR_BASE + 21)
#define MCIERR_DRIVER (MCIERR_BASE + 22)
#define MCIERR_CANNOT_USE_ALL (MCIERR_BASE + 23)
#define MCIERR_EXTENSION_NOT_FOUND (MCIERR_BASE + 25)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_FLAGS_NOT_COMPATIBLE (MCIERR_BASE + 28)
#define MCIERR_DEVICE_TYPE_REQUIRED (MCIERR_BASE + 31)
#define MCIERR_DUPLICATE_ALIAS (MCIERR_BASE + 33)
#define MCIERR_BAD_TIME_FORMAT (MCIERR_BASE + 37)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)
#define MCIERR_NULL_PARAMETER_BLOCK (MCIERR_BASE + 41)
#define MCIERR_NONAPPLICABLE_FUNCTION (MCIERR_BASE + 46)
#define MCIERR_FILENAME_REQUIRED (MCIERR_BASE + 48)
#define MCIERR_DEVICE_NOT_INSTALLED (MCIERR_BASE + 50)
#define MCIERR_WAVE_OUTPUTSINUSE (MCIERR_BASE + 64)
#define MCIERR_WAVE_OUTPUTSUNSUITABLE (MCIERR_BASE + 68)
#define MCIERR_SEQ_NOMIDIPRESENT (MCIERR_BASE + 87)
#define MCIERR_FILE_READ (MCIERR_BASE + 92)

#define MCI_OPEN 0x0803
#define MCI_CLOSE 0x0804
#define MCI_PLAY 0x0806
#define MCI_SEEK 0x0807
#define MCI_STOP 0x0808
#define MCI_PAUSE 0x0809
#define MCI_INFO 0x080A
#define MCI_GETDEVCAPS 0x080B
#define MCI_SET 0x080D
#define MCI_STATUS 0x0814
#define MCI_RESUME 0x0855

#define MCI_NOTIFY 0x00000001L
#define MCI_WAIT 0x00000002L
#define MCI_FROM 0x00000004L
#define MCI_TO 0x00000008L
#define MCI_TRACK 0x00000010L
#define MCI_OPEN_SHAREABLE 0x00000100L
#define MCI_OPEN_ELEMENT 0x00000200L
#define MCI_OPEN_ALIAS 0x00000400L
#define MCI_OPEN_ELEMENT_ID 0x00000800L
#define MCI_OPEN_TYPE_ID 0x00001000L
#define MCI_OPEN_TYPE 0x00002000L
#define MCI_SEEK_TO_START 0x00000100L
#define MCI_SEEK_TO_END 0x00000200L
#define MCI_STATUS_ITEM 0x00000100L
#define MCI_STATUS_START 0x00000200L
#define MCI_STATUS_LENGTH 0x00000001L
#define MCI_STATUS_POSITION 0x00000002L
#define MCI_STATUS_NUMBER_OF_TRACKS 0x00000003L
#define MCI_STATUS_MODE 0x00000004L
#define MCI_STATUS_MEDIA_PRESENT 0x00000005L
#define MCI_STATUS_TIME_FORMAT 0x00000006L
#define MCI_STATUS_READY 0x00000007L
#define MCI_STATUS_CURRENT_TRACK 0x00000008L
#define MCI_SET_TIME_FORMAT 0x00000400L
#define MCI_FORMAT_MILLISECONDS 0
#define MCI_FORMAT_BYTES 8
#define MCI_FORMAT_SAMPLES 9
#define MCI_GETDEVCAPS_ITEM 0x00000100L
#define MCI_GETDEVCAPS_CAN_RECORD 0x00000001L
#define MCI_GETDEVCAPS_HAS_AUDIO 0x00000002L
#define MCI_GETDEVCAPS_HAS_VIDEO 0x00000003L
#define MCI_GETDEVCAPS_DEVICE_TYPE 0x00000004L
#define MCI_GETDEVCAPS_USES_FILES 0x00000005L
#define MCI_GETDEVCAPS_COMPOUND_DEVICE 0x00000006L
#define MCI_GETDEVCAPS_CAN_EJECT 0x00000007L
#define MCI_GETDEVCAPS_CAN_PLAY 0x00000008L
#define MCI_GETDEVCAPS_CAN_SAVE 0x00000009L
#define MCI_WAVE_GETDEVCAPS_INPUTS 0x00004001L
#define MCI_WAVE_GETDEVCAPS_OUTPUTS 0x00004002L
#define MCI_INFO_PRODUCT 0x00000100L
#define MCI_INFO_FILE 0x00000200L
#define MCI_MODE_NOT_READY 524
#define MCI_MODE_STOP 525
#define MCI_MODE_PLAY 526
#define MCI_MODE_RECORD 527
#define MCI_MODE_SEEK 528
#define MCI_MODE_PAUSE 529
#define MCI_MODE_OPEN 530
#define MCI_NOTIFY_SUCCESSFUL 0x0001
#define MCI_NOTIFY_SUPERSEDED 0x0002
#define MCI_NOTIFY_ABORTED 0x0004
#define MCI_NOTIFY_FAILURE 0x0008
#define MCI_ALL_DEVICE_ID (static_cast<MCIDEVICEID>(-1))
#define MCI_DEVTYPE_WAVEFORM_AUDIO 522
#define MCI_DEVTYPE_SEQUENCER 523

struct MCI_GENERIC_PARMS {
  DWORD_PTR dwCallback;
};
struct MCI_OPEN_PARMSA {
  DWORD_PTR dwCallback;
  MCIDEVICEID wDeviceID;
  LPCSTR lpstrDeviceType;  // "waveaudio", "sequencer"; or a device type number with MCI_OPEN_TYPE_ID
  LPCSTR lpstrElementName;
  LPCSTR lpstrAlias;
};
struct MCI_PLAY_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwFrom;
  DWORD dwTo;
};
struct MCI_SEEK_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwTo;
};
struct MCI_STATUS_PARMS {
  DWORD_PTR dwCallback;
  DWORD_PTR dwReturn;
  DWORD dwItem;
  DWORD dwTrack;
};
struct MCI_SET_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwTimeFormat;
  DWORD dwAudio;
};
struct MCI_GETDEVCAPS_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwReturn;
  DWORD dwItem;
};
struct MCI_INFO_PARMSA {
  DWORD_PTR dwCallback;
  LPSTR lpstrReturn;
  DWORD dwRetSize;  // characters, the terminating zero included
};
using LPMCI_OPEN_PARMSA = MCI_OPEN_PARMSA *;
using LPMCI_PLAY_PARMS = MCI_PLAY_PARMS *;
using LPMCI_STATUS_PARMS = MCI_STATUS_PARMS *;

// Devices: "waveaudio" (RIFF WAVE files) and "sequencer" (standard MIDI files and RIFF RMID).
// Without a device type the element's extension chooses (.wav; .mid, .rmi). A device
// type without an element (or with an empty one) opens the device with nothing loaded
// (length 0). Device ids are the lowest free ones, from 1.
// MCI_NOTIFY posts MM_MCINOTIFY (wParam = MCI_NOTIFY_*, lParam = device id) to the
// window in dwCallback when the command completes, is superseded or aborted. A command
// that is refused posts nothing and changes nothing; one with MCI_NOTIFY that is carried
// out supersedes the notification still pending. Wave audio also counts in bytes and
// samples (MCI_SET_TIME_FORMAT).
// MCI_WAIT on a play returns at its end (under the audio test clock: once the clock
// has been advanced that far from another thread). Sequencers share one synthesizer,
// as one MIDI port: a sequencer play ends one that another sequencer device had going.
// Positions and lengths are milliseconds; once a play has ended its position equals
// its end (the length for a whole play).
MCIERROR mciSendCommandA(MCIDEVICEID IDDevice, UINT uMsg, DWORD_PTR fdwCommand, DWORD_PTR dwParam);
BOOL mciGetErrorStringA(MCIERROR mcierr, LPSTR pszText, UINT cchText);

// ---- mixer ----
#define MAXPNAMELEN 32
#define MIXER_SHORT_NAME_CHARS 16
#define MIXER_LONG_NAME_CHARS 64

#define MIXER_OBJECTF_HANDLE 0x80000000L
#define MIXER_OBJECTF_MIXER 0x00000000L
#define MIXER_OBJECTF_HMIXER (MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_MIXER)
#define MIXER_OBJECTF_WAVEOUT 0x10000000L
#define MIXER_OBJECTF_HWAVEOUT (MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_WAVEOUT)

#define MIXERLINE_LINEF_ACTIVE 0x00000001L
#define MIXERLINE_LINEF_DISCONNECTED 0x00008000L
#define MIXERLINE_LINEF_SOURCE 0x80000000L

#define MIXERLINE_COMPONENTTYPE_DST_FIRST 0x00000000L
#define MIXERLINE_COMPONENTTYPE_DST_UNDEFINED 0x00000000L
#define MIXERLINE_COMPONENTTYPE_DST_DIGITAL 0x00000001L
#define MIXERLINE_COMPONENTTYPE_DST_LINE 0x00000002L
#define MIXERLINE_COMPONENTTYPE_DST_MONITOR 0x00000003L
#define MIXERLINE_COMPONENTTYPE_DST_SPEAKERS 0x00000004L
#define MIXERLINE_COMPONENTTYPE_DST_HEADPHONES 0x00000005L
#define MIXERLINE_COMPONENTTYPE_DST_TELEPHONE 0x00000006L
#define MIXERLINE_COMPONENTTYPE_DST_WAVEIN 0x00000007L
#define MIXERLINE_COMPONENTTYPE_DST_VOICEIN 0x00000008L
#define MIXERLINE_COMPONENTTYPE_SRC_FIRST 0x00001000L
#define MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED 0x00001000L
#define MIXERLINE_COMPONENTTYPE_SRC_DIGITAL 0x00001001L
#define MIXERLINE_COMPONENTTYPE_SRC_LINE 0x00001002L
#define MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE 0x00001003L
#define MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER 0x00001004L
#define MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC 0x00001005L
#define MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE 0x00001006L
#define MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER 0x00001007L
#define MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT 0x00001008L
#define MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY 0x00001009L
#define MIXERLINE_COMPONENTTYPE_SRC_ANALOG 0x0000100AL

#define MIXERLINE_TARGETTYPE_UNDEFINED 0
#define MIXERLINE_TARGETTYPE_WAVEOUT 1
#define MIXERLINE_TARGETTYPE_WAVEIN 2
#define MIXERLINE_TARGETTYPE_MIDIOUT 3

#define MIXER_GETLINEINFOF_DESTINATION 0x00000000L
#define MIXER_GETLINEINFOF_SOURCE 0x00000001L
#define MIXER_GETLINEINFOF_LINEID 0x00000002L
#define MIXER_GETLINEINFOF_COMPONENTTYPE 0x00000003L
#define MIXER_GETLINEINFOF_TARGETTYPE 0x00000004L
#define MIXER_GETLINEINFOF_QUERYMASK 0x0000000FL

#define MIXER_GETLINECONTROLSF_ALL 0x00000000L
#define MIXER_GETLINECONTROLSF_ONEBYID 0x00000001L
#define MIXER_GETLINECONTROLSF_ONEBYTYPE 0x00000002L
#define MIXER_GETLINECONTROLSF_QUERYMASK 0x0000000FL

#define MIXER_GETCONTROLDETAILSF_VALUE 0x00000000L
#define MIXER_GETCONTROLDETAILSF_LISTTEXT 0x00000001L
#define MIXER_GETCONTROLDETAILSF_QUERYMASK 0x0000000FL
#define MIXER_SETCONTROLDETAILSF_VALUE 0x00000000L
#define MIXER_SETCONTROLDETAILSF_CUSTOM 0x00000001L
#define MIXER_SETCONTROLDETAILSF_QUERYMASK 0x0000000FL

#define MIXERCONTROL_CONTROLF_UNIFORM 0x00000001L
#define MIXERCONTROL_CONTROLF_MULTIPLE 0x00000002L
#define MIXERCONTROL_CONTROLF_DISABLED 0x80000000L

#define MIXERCONTROL_CT_CLASS_MASK 0xF0000000L
#define MIXERCONTROL_CT_CLASS_CUSTOM 0x00000000L
#define MIXERCONTROL_CT_CLASS_METER 0x10000000L
#define MIXERCONTROL_CT_CLASS_SWITCH 0x20000000L
#define MIXERCONTROL_CT_CLASS_NUMBER 0x30000000L
#define MIXERCONTROL_CT_CLASS_SLIDER 0x40000000L
#define MIXERCONTROL_CT_CLASS_FADER 0x50000000L
#define MIXERCONTROL_CT_CLASS_TIME 0x60000000L
#define MIXERCONTROL_CT_CLASS_LIST 0x70000000L
#define MIXERCONTROL_CT_SUBCLASS_MASK 0x0F000000L
#define MIXERCONTROL_CT_SC_SWITCH_BOOLEAN 0x00000000L
#define MIXERCONTROL_CT_SC_SWITCH_BUTTON 0x01000000L
#define MIXERCONTROL_CT_SC_METER_POLLED 0x00000000L
#define MIXERCONTROL_CT_SC_LIST_SINGLE 0x00000000L
#define MIXERCONTROL_CT_SC_LIST_MULTIPLE 0x01000000L
#define MIXERCONTROL_CT_UNITS_MASK 0x00FF0000L
#define MIXERCONTROL_CT_UNITS_CUSTOM 0x00000000L
#define MIXERCONTROL_CT_UNITS_BOOLEAN 0x00010000L
#define MIXERCONTROL_CT_UNITS_SIGNED 0x00020000L
#define MIXERCONTROL_CT_UNITS_UNSIGNED 0x00030000L
#define MIXERCONTROL_CT_UNITS_DECIBELS 0x00040000L
#define MIXERCONTROL_CT_UNITS_PERCENT 0x00050000L

#define MIXERCONTROL_CONTROLTYPE_CUSTOM (MIXERCONTROL_CT_CLASS_CUSTOM | MIXERCONTROL_CT_UNITS_CUSTOM)
#define MIXERCONTROL_CONTROLTYPE_BOOLEANMETER \
  (MIXERCONTROL_CT_CLASS_METER | MIXERCONTROL_CT_SC_METER_POLLED | MIXERCONTROL_CT_UNITS_BOOLEAN)
#define MIXERCONTROL_CONTROLTYPE_SIGNEDMETER \
  (MIXERCONTROL_CT_CLASS_METER | MIXERCONTROL_CT_SC_METER_POLLED | MIXERCONTROL_CT_UNITS_SIGNED)
#define MIXERCONTROL_CONTROLTYPE_PEAKMETER (MIXERCONTROL_CONTROLTYPE_SIGNEDMETER + 1)
#define MIXERCONTROL_CONTROLTYPE_UNSIGNEDMETER \
  (MIXERCONTROL_CT_CLASS_METER | MIXERCONTROL_CT_SC_METER_POLLED | MIXERCONTROL_CT_UNITS_UNSIGNED)
#define MIXERCONTROL_CONTROLTYPE_BOOLEAN \
  (MIXERCONTROL_CT_CLASS_SWITCH | MIXERCONTROL_CT_SC_SWITCH_BOOLEAN | MIXERCONTROL_CT_UNITS_BOOLEAN)
#define MIXERCONTROL_CONTROLTYPE_ONOFF (MIXERCONTROL_CONTROLTYPE_BOOLEAN + 1)
#define MIXERCONTROL_CONTROLTYPE_MUTE (MIXERCONTROL_CONTROLTYPE_BOOLEAN + 2)
#define MIXERCONTROL_CONTROLTYPE_MONO (MIXERCONTROL_CONTROLTYPE_BOOLEAN + 3)
#define MIXERCONTROL_CONTROLTYPE_LOUDNESS (MIXERCONTROL_CONTROLTYPE_BOOLEAN + 4)
#define MIXERCONTROL_CONTROLTYPE_STEREOENH (MIXERCONTROL_CONTROLTYPE_BOOLEAN + 5)
#define MIXERCONTROL_CONTROLTYPE_BUTTON \
  (MIXERCONTROL_CT_CLASS_SWITCH | MIXERCONTROL_CT_SC_SWITCH_BUTTON | MIXERCONTROL_CT_UNITS_BOOLEAN)
#define MIXERCONTROL_CONTROLTYPE_SIGNED (MIXERCONTROL_CT_CLASS_NUMBER | MIXERCONTROL_CT_UNITS_SIGNED)
#define MIXERCONTROL_CONTROLTYPE_UNSIGNED (MIXERCONTROL_CT_CLASS_NUMBER | MIXERCONTROL_CT_UNITS_UNSIGNED)
#define MIXERCONTROL_CONTROLTYPE_SLIDER (MIXERCONTROL_CT_CLASS_SLIDER | MIXERCONTROL_CT_UNITS_SIGNED)
#define MIXERCONTROL_CONTROLTYPE_PAN (MIXERCONTROL_CONTROLTYPE_SLIDER + 1)
#define MIXERCONTROL_CONTROLTYPE_FADER (MIXERCONTROL_CT_CLASS_FADER | MIXERCONTROL_CT_UNITS_UNSIGNED)
#define MIXERCONTROL_CONTROLTYPE_VOLUME (MIXERCONTROL_CONTROLTYPE_FADER + 1)
#define MIXERCONTROL_CONTROLTYPE_BASS (MIXERCONTROL_CONTROLTYPE_FADER + 2)
#define MIXERCONTROL_CONTROLTYPE_TREBLE (MIXERCONTROL_CONTROLTYPE_FADER + 3)
#define MIXERCONTROL_CONTROLTYPE_SINGLESELECT \
  (MIXERCONTROL_CT_CLASS_LIST | MIXERCONTROL_CT_SC_LIST_SINGLE | MIXERCONTROL_CT_UNITS_BOOLEAN)
#define MIXERCONTROL_CONTROLTYPE_MUX (MIXERCONTROL_CONTROLTYPE_SINGLESELECT + 1)
#define MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT \
  (MIXERCONTROL_CT_CLASS_LIST | MIXERCONTROL_CT_SC_LIST_MULTIPLE | MIXERCONTROL_CT_UNITS_BOOLEAN)
#define MIXERCONTROL_CONTROLTYPE_MIXER (MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT + 1)

struct MIXERCAPSA {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  CHAR szPname[MAXPNAMELEN];
  DWORD fdwSupport;
  DWORD cDestinations;
};
struct MIXERLINEA {
  DWORD cbStruct;
  DWORD dwDestination;
  DWORD dwSource;
  DWORD dwLineID;
  DWORD fdwLine;
  DWORD dwUser;  // 32 bits, as on 32-bit Windows
  DWORD dwComponentType;
  DWORD cChannels;
  DWORD cConnections;
  DWORD cControls;
  CHAR szShortName[MIXER_SHORT_NAME_CHARS];
  CHAR szName[MIXER_LONG_NAME_CHARS];
  struct {
    DWORD dwType;
    DWORD dwDeviceID;
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
  } Target;
};
struct MIXERCONTROLA {
  DWORD cbStruct;
  DWORD dwControlID;
  DWORD dwControlType;
  DWORD fdwControl;
  DWORD cMultipleItems;
  CHAR szShortName[MIXER_SHORT_NAME_CHARS];
  CHAR szName[MIXER_LONG_NAME_CHARS];
  union {
    struct {
      LONG lMinimum;
      LONG lMaximum;
    };
    struct {
      DWORD dwMinimum;
      DWORD dwMaximum;
    };
    DWORD dwReserved[6];
  } Bounds;
  union {
    DWORD cSteps;
    DWORD cbCustomData;
    DWORD dwReserved[6];
  } Metrics;
};
struct MIXERLINECONTROLSA {
  DWORD cbStruct;
  DWORD dwLineID;
  union {
    DWORD dwControlID;
    DWORD dwControlType;
  };
  DWORD cControls;
  DWORD cbmxctrl;
  MMPTR32<MIXERCONTROLA> pamxctrl;
};
struct MIXERCONTROLDETAILS {
  DWORD cbStruct;
  DWORD dwControlID;
  DWORD cChannels;
  DWORD cMultipleItems;  // the window handle of the custom-dialog form is not offered
  DWORD cbDetails;
  MMPTR32<void> paDetails;
};
struct MIXERCONTROLDETAILS_UNSIGNED {
  DWORD dwValue;
};
struct MIXERCONTROLDETAILS_SIGNED {
  LONG lValue;
};
struct MIXERCONTROLDETAILS_BOOLEAN {
  LONG fValue;
};
struct MIXERCONTROLDETAILS_LISTTEXTA {
  DWORD dwParam1;
  DWORD dwParam2;
  CHAR szName[MIXER_LONG_NAME_CHARS];
};

static_assert(sizeof(MIXERCAPSA) == 48);
static_assert(sizeof(MIXERLINEA) == 168);
static_assert(sizeof(MIXERCONTROLA) == 148);
static_assert(sizeof(MIXERLINECONTROLSA) == 24);
static_assert(sizeof(MIXERCONTROLDETAILS) == 24);
static_assert(sizeof(MIXERCONTROLDETAILS_LISTTEXTA) == 72);

using MIXERCAPS = MIXERCAPSA;
using MIXERLINE = MIXERLINEA;
using MIXERCONTROL = MIXERCONTROLA;
using MIXERLINECONTROLS = MIXERLINECONTROLSA;
using LPMIXERCAPSA = MIXERCAPSA *;
using LPMIXERLINEA = MIXERLINEA *;
using LPMIXERCONTROLA = MIXERCONTROLA *;
using LPMIXERLINECONTROLSA = MIXERLINECONTROLSA *;
using LPMIXERCONTROLDETAILS = MIXERCONTROLDETAILS *;

UINT mixerGetNumDevs();
MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT mixerClose(HMIXER hmx);
MMRESULT mixerGetDevCapsA(UINT_PTR uMxId, LPMIXERCAPSA pmxcaps, UINT cbmxcaps);
// hmxobj is a device index or (MIXER_OBJECTF_HMIXER) an open handle, as on Windows.
MMRESULT mixerGetLineInfoA(HMIXEROBJ hmxobj, LPMIXERLINEA pmxl, DWORD fdwInfo);
MMRESULT mixerGetLineControlsA(HMIXEROBJ hmxobj, LPMIXERLINECONTROLSA pmxlc, DWORD fdwControls);
MMRESULT mixerGetControlDetailsA(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails);
MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails);
MMRESULT mixerGetID(HMIXEROBJ hmxobj, UINT *puMxId, DWORD fdwId);
inline MMRESULT mixerGetDevCaps(UINT_PTR id, LPMIXERCAPSA c, UINT cb) { return mixerGetDevCapsA(id, c, cb); }
inline MMRESULT mixerGetLineInfo(HMIXEROBJ h, LPMIXERLINEA l, DWORD f) { return mixerGetLineInfoA(h, l, f); }
inline MMRESULT mixerGetLineControls(HMIXEROBJ h, LPMIXERLINECONTROLSA c, DWORD f) {
  return mixerGetLineControlsA(h, c, f);
}
inline MMRESULT mixerGetControlDetails(HMIXEROBJ h, LPMIXERCONTROLDETAILS d, DWORD f) {
  return mixerGetControlDetailsA(h, d, f);
}
// Both spellings exist on Windows; the A form is the same function.
inline MMRESULT mixerSetControlDetailsA(HMIXEROBJ h, LPMIXERCONTROLDETAILS d, DWORD f) {
  return mixerSetControlDetails(h, d, f);
}

// ---- host side ----
namespace w9x {

// The machine's one wave output, shared by everything in the process. Sound is
// mixed at 44100 Hz, 16-bit stereo. On first use it opens ALSA's default PCM
// (non-blocking, so a missing sound card never hangs) or, when that fails or
// W9X_AUDIO=silent is set, a silent sink that consumes sound in real time.
class WaveOut {
 public:
  enum class Line { Wave, Synth };  // the mixer source a stream counts towards
  static constexpr int kRate = 44100;

  // One client stream: interleaved 16-bit PCM at its own rate and channel count
  // (1 or 2), converted to the output's format as it is written.
  class Stream {
   public:
    virtual ~Stream() = default;
    // Queues frames; blocks while the queue is full. Returns false once the stream
    // was reset or closed (the caller stops producing).
    virtual bool Write(const int16_t *frames, size_t count) = 0;
    // No more data follows; Finished() becomes true when the last frame has played.
    virtual void EndOfData() = 0;
    virtual void Pause(bool paused) = 0;
    // Whether the producer is filling the stream now (true at Open). The test clock
    // waits for a feeding stream to deliver; one that is not feeding runs dry.
    virtual void SetFeeding(bool feeding) = 0;
    // Drops what is queued but not yet played; the stream goes on (an end cut short).
    virtual void DropQueued() = 0;
    // Drops what is queued and makes Write return false until Rearm().
    virtual void Reset() = 0;
    virtual void Rearm() = 0;
    // Frames of this stream (at its own rate) that have been played.
    virtual uint64_t PlayedFrames() const = 0;
    virtual bool Finished() const = 0;
    virtual bool Paused() const = 0;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    // Per-stream volume, 0 to 0xFFFF per channel.
    virtual void SetVolume(uint16_t left, uint16_t right) = 0;
    virtual std::pair<uint16_t, uint16_t> Volume() const = 0;
    // Called on the output's thread when the stream has finished (once).
    virtual void OnFinished(std::function<void()> callback) = 0;
  };

  // Throws w9x::Error for an unsupported format (rate 1000..192000, 1 or 2 channels).
  static std::unique_ptr<Stream> Open(int rate, int channels, Line line = Line::Wave);
  // True when sound goes to the sound card, false for the silent sink. Makes the choice.
  static bool UsesSoundCard();
  // Current peak per channel of what the output plays now (0 to 32767), after volume.
  struct Peaks {
    int left = 0;
    int right = 0;
  };
  static Peaks CurrentPeaks();
  static Peaks CurrentPeaks(Line line);
  // Volume and mute of the whole output and of one source line (0 to 0xFFFF).
  static void SetMasterVolume(uint16_t left, uint16_t right, bool mute);
  static void SetLineVolume(Line line, uint16_t left, uint16_t right, bool mute);
};

// Readers behind the MCI devices, offered for checks and tools. They never read past
// the data and throw w9x::Error with the reason on bad input.
struct RiffChunk {
  std::string id;    // four characters
  size_t offset;     // of the chunk's data within the file
  size_t size;       // bytes of data
};
struct RiffFile {
  std::string form;  // "WAVE", "RMID", ...
  std::vector<RiffChunk> chunks;  // top-level chunks inside the RIFF form
};
RiffFile ParseRiff(const uint8_t *data, size_t size);

struct MidiEvent {
  uint64_t tick;
  uint8_t status;  // 0x80..0xEF
  uint8_t data1;
  uint8_t data2;
};
struct MidiSong {
  int format = 0;
  int tracks = 0;
  int division = 96;              // ticks per quarter note; 0 with SMPTE timing
  double smpteTicksPerSecond = 0;  // SMPTE timing: frames per second x ticks per frame
  std::vector<MidiEvent> events;  // channel messages of all tracks, merged in time order
  std::vector<std::pair<uint64_t, uint32_t>> tempos;  // tick, microseconds per quarter
  uint64_t lastTick = 0;          // tick of the last event of any track (end of track included)
  uint64_t lengthMicros = 0;      // time of lastTick by the tempo map
  // Time in microseconds of a tick, by the tempo map.
  uint64_t MicrosAt(uint64_t tick) const;
};
// A standard MIDI file, or a RIFF RMID file holding one.
MidiSong ParseMidi(const uint8_t *data, size_t size);

// The General MIDI SoundFont the sequencer uses; nullopt when none is installed.
// W9X_SOUNDFONT names another file (or "none").
std::optional<std::filesystem::path> SoundFontPath();

}  // namespace w9x

namespace w9x::testing {

// Tests: force the silent sink and drive it by hand. Must come before the output's
// first use (later calls throw w9x::Error when the sound card was chosen).
// From then on the output plays exactly what AdvanceAudioClock allows.
void UseAudioTestClock();
// Plays milliseconds of sound through the silent sink, at once, waiting for producers
// that are still filling their streams (never for wall time).
void AdvanceAudioClock(uint32_t milliseconds);
// Milliseconds the test clock has advanced since UseAudioTestClock.
uint64_t AudioClockMillis();
// While set, WaveOut::Open fails as on a machine without any wave device.
void SetWaveOutUnavailable(bool unavailable);

}  // namespace w9x::testing
