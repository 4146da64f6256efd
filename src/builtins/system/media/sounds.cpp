// Wave files, the sounds of system events, and the volume.
#include <windows.h>

#include <mmsystem.h>

#include <cmath>

#include "base/owners.h"
#include "base/paths.h"
#include "core/hooks.h"
#include "core/language/call.h"

namespace {

// Asynchronous and without a default sound; a name that stands for no sound is passed over.
constexpr int kFeedbackMode = 99;

// Only the size of the key's default value is asked for, so no buffer is needed and success of the
// query is the whole answer.
bool IsSoundEvent(const std::wstring& name) {
  const std::wstring key = L"AppEvents\\Schemes\\Apps\\.Default\\" + name + L"\\.Current";
  LONG size = 0;
  return RegQueryValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, &size) == ERROR_SUCCESS;
}

// False in log mode, which is silent.
bool PlaySoundEvent(const BDS& bds, std::string_view name, int mode) {
  if (bds.settings.logMode) return false;
  std::wstring sound = Widen(name);
  // An event name is passed on as it stands, and any other name is looked up as a file. An empty
  // name skips both and goes to sndPlaySoundW as an empty string.
  if (!sound.empty() && !IsSoundEvent(sound)) {
    const auto file = LocateFile(sound);
    if (!file && mode == kFeedbackMode) return true;
    sound = file.value_or(L"SystemDefault");
  }
  // Any other bit of the script's number is dropped, such as SND_MEMORY, which would have the name
  // read as a wave image. For kFeedbackMode, 99 is 64 + 32 + 2 + 1, which leaves SND_ASYNC and
  // SND_NODEFAULT.
  const UINT flags = mode & (SND_ASYNC | SND_NODEFAULT | SND_LOOP | SND_NOSTOP);
  // Windows loops a sound only if it is asynchronous, so SND_LOOP brings SND_ASYNC with it. The
  // outcome is not looked at: true means that the sound was asked for.
  sndPlaySoundW(sound.c_str(), flags & SND_LOOP ? flags | SND_ASYNC : flags);
  return true;
}

void PlayWaveForm(Call& call) { call.Return(PlaySoundEvent(call.bds, call.Text<char>(1), call.Int(2))); }

void SoundVolume(Call& call) {
  constexpr int kOnlyRead = -1, kLoudest = 100;
  constexpr double kMixerUnitsPerLevel = 655.35;
  const int level = call.Int(1);
  if (level < kOnlyRead || level > kLoudest) return call.Fail(Message::SoundVolumeInvalidLevel);

  Owned<HMIXER, mixerClose> opened;
  // The mixer functions return zero for success, so a nonzero answer takes the error path here and
  // below.
  if (mixerOpen(opened.Receive(), 0, 0, 0, MIXER_OBJECTF_MIXER)) {
    return call.Fail(Message::SoundVolumeErrorOpeningMixerDevice);
  }
  const auto mixer = reinterpret_cast<HMIXEROBJ>(opened.Get());
  MIXERLINEW line{.cbStruct = sizeof line, .dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS};
  if (mixerGetLineInfoW(mixer, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE)) {
    return call.Fail(Message::SoundVolumeErrorGettingMixerLineInfo);
  }
  MIXERCONTROLW control{.cbStruct = sizeof control};
  MIXERLINECONTROLSW wanted{.cbStruct = sizeof wanted,
                            .dwLineID = line.dwLineID,
                            .dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME,
                            .cControls = 1,
                            .cbmxctrl = sizeof control,
                            .pamxctrl = &control};
  if (mixerGetLineControlsW(mixer, &wanted, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE)) {
    return call.Fail(Message::SoundVolumeErrorAccessingMixerControls);
  }

  MIXERCONTROLDETAILS_UNSIGNED volume{};
  // With one channel, the mixer treats all channels of the line as one and sets them alike.
  MIXERCONTROLDETAILS details{.cbStruct = sizeof details,
                              .dwControlID = control.dwControlID,
                              .cChannels = 1,
                              .cbDetails = sizeof volume,
                              .paDetails = &volume};
  if (mixerGetControlDetailsW(mixer, &details, MIXER_OBJECTF_HMIXER)) {
    return call.Fail(Message::SoundVolumeErrorGettingMixerControlProperties);
  }
  // The old level is returned before the new one is set. The half makes up for rounding: level 1
  // is stored as 655, and 655.5 / 655.35 gives 1 again, where 655 / 655.35 would be cut to 0.
  call.Return(static_cast<int>((volume.dwValue + 0.5) / kMixerUnitsPerLevel));
  if (level == kOnlyRead) return;
  volume.dwValue = static_cast<DWORD>(std::lround(level * kMixerUnitsPerLevel));
  if (mixerSetControlDetails(mixer, &details, MIXER_OBJECTF_HMIXER)) {
    call.Fail(Message::SoundVolumeErrorSettingMixerControlProperties);
  }
}

const PostingBuiltinGroup kSoundBuiltins = {
    {Keyword::PlayWaveForm, PlayWaveForm},
    {Keyword::SoundVolume, SoundVolume},
};

}  // namespace

void PlayEngineSound(BDS& bds, const char* event) {
  // The setting silences the engine's own sounds only; PlayWaveForm does not ask it.
  if (bds.settings.sounds) PlaySoundEvent(bds, event, kFeedbackMode);
}
