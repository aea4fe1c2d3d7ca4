// The named temporary files a signal must not leave behind. A run ended by
// SIGINT, SIGTERM, SIGHUP or SIGPIPE removes every name recorded here and
// then ends as that signal ends a process (the shell sees the signal's
// status). Nameless temporaries (O_TMPFILE) need no record: nothing of them
// outlives the process.
//
// This is the programs' one piece of process-wide mutable state, because a
// signal handler can reach nothing else: a fixed table of name slots and the
// handler, all async-signal-safe. Slots are filled and emptied only while
// those signals are blocked (`TSignalsBlocked`), so the handler never meets a
// half-written name; it calls only unlink and raise. A signal the process
// ignores when the first name is recorded (SIGHUP under nohup, an ignored
// SIGPIPE) stays ignored. Files are only ever renamed or created while the
// signals are blocked too, so a signal cannot fall between a rename and the
// record that follows it.
#pragma once
#include <csignal>

// Blocks SIGINT, SIGTERM, SIGHUP and SIGPIPE for its lifetime; one that
// arrives meanwhile is delivered when the block ends.
class TSignalsBlocked {
 public:
  TSignalsBlocked();
  ~TSignalsBlocked();
  TSignalsBlocked(const TSignalsBlocked&) = delete;
  TSignalsBlocked& operator=(const TSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Records `path` for removal on a signal and answers its slot; installs the
// handler the first time. Call with the signals blocked. Throws TRunError
// when the name is too long for a slot or every slot is taken.
int TrackTemporary(const char* path);

// Forgets the name in `slot` (after it was renamed or removed). Call with
// the signals blocked.
void UntrackTemporary(int slot);
