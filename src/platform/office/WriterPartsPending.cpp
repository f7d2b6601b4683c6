// Temporary: the page side's makers until its branch lands.
#include "platform/office/WriterParts.h"

namespace quarnel::office::lo {
ObjectRef MakeWordTables(const Reference<css::text::XTextDocument>&) { throw AutomationError("not available"); }
ObjectRef MakeWordSections(const Reference<css::text::XTextDocument>&) { throw AutomationError("not available"); }
ObjectRef MakeWordShapes(const Reference<css::text::XTextDocument>&) { throw AutomationError("not available"); }
// TRangePageSetup calls this only when a member other than textcolumns is used, so the PageSetup
// object itself can still be made and the error comes at that first use.
ObjectRef MakeWordPageSetup(const Reference<css::text::XTextDocument>&, const Reference<css::text::XTextRange>&) {
    throw AutomationError("not available");
}
}  // namespace quarnel::office::lo
