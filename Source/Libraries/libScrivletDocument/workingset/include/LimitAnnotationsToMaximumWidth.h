#pragma once

// Shrinks imported objects that would be wider than the page area. Each
// object alone keeps its top-left corner and its aspect ratio; as a group
// the whole arrangement is scaled about the page origin to fit 800 wide
// (the width given plays no part then).

class CAnnotationArray;

void LimitAnnotationsToMaximumWidth(CAnnotationArray& objects, float maxWidth, bool asGroup);
