#pragma once

// Enters the makers of this library's page objects (the text object, type
// 1; the question, types 14 and 13; the table, type 15; the answer boxes:
// multiple choice 21, short answer 26 and 27, junior choice 28) into the
// page-object factory, and the table maker by size. Called once by their users before any such
// object is made by type code or from a page. Matching and ordering pieces
// (types 24 and 25) need the object they decorate: the question utilities
// make them, never the factory.
void RegisterTextTableQuestionAnnotations();
