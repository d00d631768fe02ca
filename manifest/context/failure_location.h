// Where the fatal stops of start-up are reported: the place in the program whose failure they
// are, in the form the panic report names it. Start-up, the context builder and the permission
// tables all report under these.
#pragma once

namespace scribolt {

// The creation of the application context, and every fatal stop while it is built.
inline constexpr const char* kContextCreationLocation = "src\\lib:26:14";
// Building and running the application once the context exists.
inline constexpr const char* kApplicationRunLocation = "src\\lib:27:10";

} // namespace scribolt
