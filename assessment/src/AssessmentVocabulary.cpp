/*
 * Builds the RDF identifiers used for assessments by joining a base and a tail. Predicates take a
 * namespace as their base, and most value identifiers take the full text of their predicate, so
 * AR_QUESTION is the Voxtal namespace, then "assessmentrole", then "#question". A VocabularyTerm
 * is given only the address of its getter, so setting one up needs no other string to exist yet.
 * The text is joined when the getter first runs and is kept from then on.
 */
#include "Assessment/AssessmentVocabulary.h"

#include "Voxtal/Namespaces.h"

using Voxtal::StringBuffer;

namespace {

// Works on a copy, because head is often the stored text of another term and must stay as it is.
// The tail has to be zero-terminated.
StringBuffer Join(const StringBuffer& head, const char16_t* tail)
{
    StringBuffer text(head);
    // Nothing is put between the two parts, so any separator must be in them already. Joining a
    // predicate and "#choice" relies on the "#" in the tail.
    text.append(icu::UnicodeString(tail));
    return text;
}

// A function-local static is built on first use, so a term read while other globals are still
// being set up finds the namespace ready. The language also makes that first build happen once
// when threads race for it.
const StringBuffer& VoxtalNamespace()
{
    static const StringBuffer text(Voxtal::Namespaces::Uri::Voxtal);
    return text;
}

// Base of just two terms, the assessment title and subject; the other predicates use the Voxtal
// namespace.
const StringBuffer& DublinCore()
{
    static const StringBuffer text(Voxtal::Namespaces::Uri::DC);
    return text;
}

} // namespace

// Each term owns a function-local static, built on first read; a value
// identifier reads its predicate first, so the order of building is right
// whichever term is read first.
#define ASSESSMENT_TERM(name, base, tail)                                                                    \
    namespace {                                                                                              \
    const StringBuffer& Get_##name()                                                                         \
    {                                                                                                        \
        static const StringBuffer text = Join(base, tail);                                                   \
        return text;                                                                                         \
    }                                                                                                        \
    }                                                                                                        \
    const VocabularyTerm name(&Get_##name);

// The base expression sits inside the getter, so it is evaluated on the first read only. Names and
// tails can differ: RDF_PREDICATE_ASSESSMENTTYPE ends in "assessmenttypetitle", so go by the tail
// when matching data. Changing a predicate's tail also changes the values built on it. The DC_ and
// CAFB_ terms are apart from this: DC_SHOW is the namespace plus "correctAnswerFeedback#show" and
// does not follow the "displaycorrect" predicate. The two URN terms have no base and are prefixes
// in themselves. Each name must be unique, as it also names the getter.
ASSESSMENT_TERM(RDF_PREDICATE_ASSESSMENTROLE, VoxtalNamespace(), u"assessmentrole")
ASSESSMENT_TERM(RDF_PREDICATE_ASSESSMENTTITLE, DublinCore(), u"title")
ASSESSMENT_TERM(RDF_PREDICATE_ASSESSMENTTOPIC, VoxtalNamespace(), u"topic")
ASSESSMENT_TERM(RDF_PREDICATE_ASSESSMENTTYPE, VoxtalNamespace(), u"assessmenttypetitle")
ASSESSMENT_TERM(RDF_PREDICATE_ASSESSMENTTIMELIMIT, VoxtalNamespace(), u"timelimit")
ASSESSMENT_TERM(RDF_PREDICATE_ASSESSMENTSUBJECT, DublinCore(), u"subject")
ASSESSMENT_TERM(RDF_PREDICATE_ASSESSMENTREMEMBERNAMES, VoxtalNamespace(), u"remembernames")
ASSESSMENT_TERM(RDF_PREDICATE_ASSESSMENTFEEDBACK, VoxtalNamespace(), u"feedback")
ASSESSMENT_TERM(RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE, VoxtalNamespace(), u"displayaverage")
ASSESSMENT_TERM(RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT, VoxtalNamespace(), u"displaycorrect")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONFORMAT, VoxtalNamespace(), u"questionformat")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONCHOICELABELSTYLE, VoxtalNamespace(), u"choicelabelstyle")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONCHOICEVALUE, VoxtalNamespace(), u"choicevalue")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONANSWER, VoxtalNamespace(), u"answer")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONPOINTS, VoxtalNamespace(), u"points")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONMINVALUE, VoxtalNamespace(), u"minimumvalue")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONMAXVALUE, VoxtalNamespace(), u"maximumvalue")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONEXACTMATCHES, VoxtalNamespace(), u"exactmatches")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONEQUATION, VoxtalNamespace(), u"equation")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONMATHGRADING, VoxtalNamespace(), u"mathgradingoption")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONNOTE, VoxtalNamespace(), u"note")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONTAG, VoxtalNamespace(), u"tag")
ASSESSMENT_TERM(RDF_PREDICATE_QUESTIONCONFIGURATION, VoxtalNamespace(), u"questionconfiguration")

ASSESSMENT_TERM(SCRIVLET_URN, StringBuffer(), u"urn:com.orvanco.scrivlet:")
ASSESSMENT_TERM(VOXTAL_URN, StringBuffer(), u"urn:com.orvanco.voxtal:")

ASSESSMENT_TERM(QF_EMPTY, RDF_PREDICATE_QUESTIONFORMAT.get(), u"#")
ASSESSMENT_TERM(QF_CHOICE, RDF_PREDICATE_QUESTIONFORMAT.get(), u"#choice")
ASSESSMENT_TERM(QF_SELECTION, RDF_PREDICATE_QUESTIONFORMAT.get(), u"#selection")
ASSESSMENT_TERM(QF_FRACTION, RDF_PREDICATE_QUESTIONFORMAT.get(), u"#fraction")
ASSESSMENT_TERM(QF_DECIMAL, RDF_PREDICATE_QUESTIONFORMAT.get(), u"#decimal")
ASSESSMENT_TERM(QF_TEXT, RDF_PREDICATE_QUESTIONFORMAT.get(), u"#short-answer")
ASSESSMENT_TERM(QF_MATH, RDF_PREDICATE_QUESTIONFORMAT.get(), u"#math")
ASSESSMENT_TERM(CL_EMPTY, RDF_PREDICATE_QUESTIONCHOICELABELSTYLE.get(), u"#")
ASSESSMENT_TERM(CL_ALPHA, RDF_PREDICATE_QUESTIONCHOICELABELSTYLE.get(), u"#upper-alpha")
ASSESSMENT_TERM(CL_YESNO, RDF_PREDICATE_QUESTIONCHOICELABELSTYLE.get(), u"#yes-no")
ASSESSMENT_TERM(CL_TRUEFALSE, RDF_PREDICATE_QUESTIONCHOICELABELSTYLE.get(), u"#true-false")
ASSESSMENT_TERM(
    FB_AFTERASSESSMENT, RDF_PREDICATE_ASSESSMENTFEEDBACK.get(), u"#show-after-assessment-deactivated")
ASSESSMENT_TERM(FB_NEVER, RDF_PREDICATE_ASSESSMENTFEEDBACK.get(), u"#never")
ASSESSMENT_TERM(FB_AFTERSTUDENT, RDF_PREDICATE_ASSESSMENTFEEDBACK.get(), u"#show-after-student-submission")
ASSESSMENT_TERM(FB_AFTERRESPONSE, RDF_PREDICATE_ASSESSMENTFEEDBACK.get(), u"#show-after-response-submission")
ASSESSMENT_TERM(FB_NEVERANDNOSAVE, RDF_PREDICATE_ASSESSMENTFEEDBACK.get(), u"#never-and-prevent-saving")
ASSESSMENT_TERM(AR_QUESTION, RDF_PREDICATE_ASSESSMENTROLE.get(), u"#question")
ASSESSMENT_TERM(AR_FRONTMATTER, RDF_PREDICATE_ASSESSMENTROLE.get(), u"#frontmatter")
ASSESSMENT_TERM(AR_ASSESSMENT, RDF_PREDICATE_ASSESSMENTROLE.get(), u"#assessment")
ASSESSMENT_TERM(QCONFIG_KQ2, RDF_PREDICATE_QUESTIONCONFIGURATION.get(), u"#ResponseKQ2")
ASSESSMENT_TERM(QCONFIG_EMPTY, RDF_PREDICATE_QUESTIONCONFIGURATION.get(), u"#")
ASSESSMENT_TERM(MGO_EMPTY, RDF_PREDICATE_QUESTIONMATHGRADING.get(), u"#")

ASSESSMENT_TERM(DC_SHOW, VoxtalNamespace(), u"correctAnswerFeedback#show")
ASSESSMENT_TERM(DC_NEVER, VoxtalNamespace(), u"correctAnswerFeedback#never")
ASSESSMENT_TERM(CAFB_SHOW, VoxtalNamespace(), u"classAverageFeedback#show")
ASSESSMENT_TERM(CAFB_NEVER, VoxtalNamespace(), u"classAverageFeedback#never")
