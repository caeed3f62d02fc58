// Shared among the framework fakes.
#pragma once

namespace macfake {

// Counts the objects that liveObjects() reports.
void objectMade();
void objectGone();

}  // namespace macfake
