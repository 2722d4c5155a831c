// The host processes the module is tried in: how a set-up arranges the
// process before and after the test program's own run. The set-up is named
// by the environment variable SK_HOST_SETUP; without it, or natively, the
// program runs as a plain host does.
#pragma once

// Runs `run` (the program's tests) in the set-up; the program's exit status:
// that of `run`, or 1 when the set-up finds the process not as it left it.
int RunInHostSetup(int (*run)());
