/*
 * Lists every fuzz target once, pairing each printable name with its entry function.
 */
#include "FuzzTargets.h"

namespace FuzzTargets {

const std::vector<Target>& all() {
    // Function-local static: the list is built on the first call and shared by reference with
    // every later caller.
    static const std::vector<Target> targets{{"xml", xmlDocument},
                                             {"receive", receive},
                                             {"script", script},
                                             {"sheet", sheet},
                                             {"variant", variant},
                                             {"recording", recording},
                                             {"settings", settings}};
    return targets;
}

} // namespace FuzzTargets
