// Shared among the framework stand-ins.
#pragma once

namespace macstandin {

// Counts the objects that liveObjects() reports.
void objectMade();
void objectGone();

}  // namespace macstandin
