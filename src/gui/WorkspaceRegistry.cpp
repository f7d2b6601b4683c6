/*
 * Holds the one workspace registry, built on the first call.
 */
#include "gui/WorkspaceRegistry.h"

namespace quarnel {

TExamWorkspaces& Workspaces() {
    static TExamWorkspaces w;
    return w;
}

}  // namespace quarnel
