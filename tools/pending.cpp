/*
 * Gives three commands a body that throws a CommandError, which main prints before returning 1.
 */
#include "tools/commands.h"
namespace larkspur::cli {
int RunRender(const RenderOptions&) {
  throw CommandError("render: not built yet");
}
int RunPlay(const PlayOptions&) {
  throw CommandError("play: not built yet");
}
int RunNew(const NewOptions&) {
  throw CommandError("new: not built yet");
}
}  // namespace larkspur::cli
