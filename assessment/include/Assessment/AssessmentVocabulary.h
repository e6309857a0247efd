#pragma once

// The RDF vocabulary of a lesson's assessment: predicates, subject URN
// prefixes and the value identifiers written as objects. Lesson files carry
// these texts, so every one must stay exactly as it is.
//
// Each constant is built from the namespace table the first time it is read,
// so it can be used from any static initialiser.

#include "Voxtal/StringBuffer.h"

class VocabularyTerm {
public:
    using Getter = const Voxtal::StringBuffer& (*)();

    constexpr explicit VocabularyTerm(Getter getter)
        : m_getter(getter)
    {
    }

    const Voxtal::StringBuffer& get() const { return m_getter(); }
    operator const Voxtal::StringBuffer&() const { return m_getter(); }
    operator const char16_t*() const { return m_getter(); }

private:
    Getter m_getter;
};

// Predicates.
extern const VocabularyTerm RDF_PREDICATE_ASSESSMENTROLE;
extern const VocabularyTerm RDF_PREDICATE_ASSESSMENTTITLE;
extern const VocabularyTerm RDF_PREDICATE_ASSESSMENTTOPIC;
extern const VocabularyTerm RDF_PREDICATE_ASSESSMENTTYPE;
extern const VocabularyTerm RDF_PREDICATE_ASSESSMENTTIMELIMIT;
extern const VocabularyTerm RDF_PREDICATE_ASSESSMENTSUBJECT;
extern const VocabularyTerm RDF_PREDICATE_ASSESSMENTREMEMBERNAMES;
extern const VocabularyTerm RDF_PREDICATE_ASSESSMENTFEEDBACK;
extern const VocabularyTerm RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE;
extern const VocabularyTerm RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONFORMAT;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONCHOICELABELSTYLE;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONCHOICEVALUE;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONANSWER;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONPOINTS;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONMINVALUE;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONMAXVALUE;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONEXACTMATCHES;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONEQUATION;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONMATHGRADING;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONNOTE;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONTAG;
extern const VocabularyTerm RDF_PREDICATE_QUESTIONCONFIGURATION;

// Subject prefixes: a lesson page and an assessment.
extern const VocabularyTerm SCRIVLET_URN;
extern const VocabularyTerm VOXTAL_URN;

// Value identifiers: a predicate followed by a "#" tail.
extern const VocabularyTerm QF_EMPTY;
extern const VocabularyTerm QF_CHOICE;
extern const VocabularyTerm QF_SELECTION;
extern const VocabularyTerm QF_FRACTION;
extern const VocabularyTerm QF_DECIMAL;
extern const VocabularyTerm QF_TEXT;
extern const VocabularyTerm QF_MATH;
extern const VocabularyTerm CL_EMPTY;
extern const VocabularyTerm CL_ALPHA;
extern const VocabularyTerm CL_YESNO;
extern const VocabularyTerm CL_TRUEFALSE;
extern const VocabularyTerm FB_AFTERASSESSMENT;
extern const VocabularyTerm FB_NEVER;
extern const VocabularyTerm FB_AFTERSTUDENT;
extern const VocabularyTerm FB_AFTERRESPONSE;
extern const VocabularyTerm FB_NEVERANDNOSAVE;
extern const VocabularyTerm AR_QUESTION;
extern const VocabularyTerm AR_FRONTMATTER;
extern const VocabularyTerm AR_ASSESSMENT;
extern const VocabularyTerm QCONFIG_KQ2;
extern const VocabularyTerm QCONFIG_EMPTY;
extern const VocabularyTerm MGO_EMPTY;

// Feedback values that stand on the namespace alone.
extern const VocabularyTerm DC_SHOW;
extern const VocabularyTerm DC_NEVER;
extern const VocabularyTerm CAFB_SHOW;
extern const VocabularyTerm CAFB_NEVER;
