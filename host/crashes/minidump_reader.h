#pragma once
// The crash side as the pool and the verdicts include it: a crash dump read
// (minidump_file.h) and put into words (crash_description.h).
#include "host/crashes/crash_description.h"
#include "host/crashes/minidump_file.h"
