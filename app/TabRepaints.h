#pragma once
// A tabbed pager that repaints what changed on its pages, not itself whole.

class QTabWidget;

namespace qmr {

// QTabWidget answers every layout request that rises from its pages (a label
// given a new text, a list given new entries) by placing its tab bar and page
// stack again and repainting itself whole, every control of every group on
// the shown page, although neither depends on what the pages hold. After this
// call such a request reaches it only when the pages' size hints changed;
// otherwise the controls that changed repaint alone. Resizing the pager and
// changing its tabs lay it out as before.
void LimitTabRepaints(QTabWidget &tabs);

} // namespace qmr
