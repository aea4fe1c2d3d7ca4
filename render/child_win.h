// Headless stand-in for the editor's module window, which the sound
// settings consult around a change: nothing plays interactively here, so
// pausing and resuming do nothing and playback is never active.
#pragma once

inline void PauseForSettingsChange() {}
inline void ResumeAfterSettingsChange(bool /*restart*/) {}
inline bool IsPlaybackActive() { return false; }
