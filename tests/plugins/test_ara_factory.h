#pragma once
// The ARA factory record the test plug-ins of both companion formats hand
// out: the members a host reads without the host side of ARA, with a struct
// size that reaches the version and no further (so a reader that reads past
// it reads what is not there).
#include "probe/browse/ara_factory.h"

inline const SAraFactoryHead kTestAraFactory = {
    sizeof(SAraFactoryHead), 3, 4, "org.heliodrum.test.arafactory", nullptr, nullptr,
    "Browse Synth", "Heliodrum Browse Tests", "https://heliodrum.example/ara", "2.1.0",
};
