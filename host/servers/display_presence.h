#pragma once
// Whether windows can be shown here: a plug-in's editor needs a display (under
// Wine, an X display), and servers asked to open editors without one would
// only fail one by one.
namespace heliodrum {

bool HasDisplay();

}  // namespace heliodrum
