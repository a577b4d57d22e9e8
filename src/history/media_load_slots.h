#pragma once

// Points the records' download reports (MediaLoadHooks) at the steps the
// main widget takes for them: a finished download ends its record and is
// opened, offered or played as its open-after-download request asks; a
// failed one marks its record failed and offers to try again; every report
// repaints the items that show the record.
void installMediaLoadSlots();
