#pragma once
// The one course of a check, for every format: the stages a host goes through
// when a user inserts a plug-in, plays, changes the audio set-up and reopens
// the project.
//   setup      an instance, started at 48000 Hz with blocks of up to 512
//              frames
//   process    2 s of blocks of changing size: noise at -12 dBFS, then
//              silence; a note on and off for a plug-in that takes notes; a
//              transport that plays at 120 quarter notes a minute
//   automation every automatable parameter moved while it plays
//   restart    stopped, then started and run for 0.5 s at 96000 Hz / 1024 and
//              at 44100 Hz / 256
//   precision  64-bit samples, where it offers them
//   offline    rendered as a host bounces a project
//   instances  a second instance beside the first, the first destroyed while
//              the second plays on
//   state      saved, loaded into a fresh instance, saved from there again,
//              a difference told apart by kind
//   facts    started at 48000 Hz / 512 again and run a moment (some plug-ins
//            set their latency only once they process), then latency, tail,
//            parameters and editor
//   editor   only when a picture is asked for and the plug-in has an editor:
//            opened in a window of its own as a host opens it, left to draw,
//            pictured into the PNG file `picturePath` names, and closed
// Each stage begins with its progress line, and the crash place (crash/
// crash_dump.h) follows the course down to the block, so that a crash or a
// hang is told with the stage it happened in. Every block is processed on the
// check's audio thread (audio_thread.h), and what the plug-in's module does
// there that a real-time thread must not is counted (realtime_watch.h).
#include <windows.h>

#include "probe/check/check_record.h"
#include "probe/check/checked_plugin.h"

// `picturePath` absent: no editor stage. `module` is the plug-in's own
// module, whose calls on the audio thread are watched.
void RunCheck(ICheckedPlugin& plugin, HMODULE module, const CWideString& picturePath, CCheckRecord& record);
