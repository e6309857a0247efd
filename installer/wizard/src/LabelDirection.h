#pragma once

class QWidget;

// A plain-text label lines its text up by the text's own direction, so a
// Latin label stays on the left of a right-to-left window. This lines up
// the window's labels that lie at the start of their line by the window's
// direction instead; centred and trailing labels keep theirs.
void AlignLabelsWithLayout(QWidget* window);
