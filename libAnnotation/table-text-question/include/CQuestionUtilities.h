#pragma once

// Static operations on assessment questions and their choices: creating
// them, reading and writing their records (XML text in property 76),
// labels and display text, validation of answers and points, correctness
// marks, layout constants. GUI thread only; the display words and
// DistanceBetweenLeftAndRight are the only state.

#include "AnnotationTypes.h"
#include "CAnnotationArray.h"
#include "CAtlString.h"
#include "CAtlStringA.h"
#include "CComPtr.h"
#include "CFontInfo.h"
#include "QuestionTypes.h"
#include "RectF.h"
#include "ShortAnswerCreateStyle.h"

#include <boost/shared_ptr.hpp>

class CQuestionAttributes;
class CTextPropertiesPtr;
class GXGraphicsContext;
class IAnnotation4Base;
class ITempFileManager;

enum DownloadingPlaceHolderType : int {
    DOWNLOADING_PLACEHOLDER_DOWNLOADING = 0,
    DOWNLOADING_PLACEHOLDER_NO_CONNECTION = 1,
    DOWNLOADING_PLACEHOLDER_PARTLY = 2,
};

struct DownloadingPlaceHolderAttributes {
    CAtlString text;
    CAtlString identifier;
    int value = 0;
    CAtlString face;
    int size = 0;
};

// The look of an empty answer box.
struct ShortAnswerAttribute {
    CAtlStringA prompt;
    unsigned int color = 0;
    CAtlStringA face;
    int size = 0;
};

// The fonts questions are made with.
extern const CFontInfo fiChoice;
extern const CFontInfo fiOrderingLeft;
extern const CFontInfo fiHeader;

class CQuestionUtilities {
public:
    static const float CHOICE_WIDTH;
    static const float QUESTION_WIDTH;
    static const float MIDDLE_MARGIN;
    static const float CHOICE_TO_CHOICE_SPACING;
    static const float QUESTION_TO_CHOICE_SPACING;
    static const float CHOICE_INDENT;
    static const float LEFT_MARGIN;
    static const float TOP_MARGIN;
    static float DistanceBetweenLeftAndRight;

    // Records. Records that do not parse leave the outputs unchanged; null
    // objects answer false, empty or 0.
    static void GetQuestionAttributes(
        IAnnotation4Base* question, const boost::shared_ptr<CQuestionAttributes>& out);
    // 0 without a "label" attribute.
    static int GetRawChoiceLabel(IAnnotation4Base* choice);
    // The choice's record with "label" and "format" set, as XML text; a
    // fresh "choicetext" when the object has none that parses.
    static CAtlStringA MakeRawChoiceLabel(IAnnotation4Base* choice, int label, CAtlStringA format);
    static CAtlString GetChoiceValueFromRawLabel(CAnnotationArray& objects, int label);
    static bool HasResponses(IAnnotation4Base* question);
    // Filled by the text part (child 1) or the label part (child 0): a text
    // object hands out a copy, which the caller deletes. E_INVALIDARG for an
    // object without that part.
    static HRESULT GetFormattedText(IAnnotation4Base* object, CTextPropertiesPtr* out);
    static HRESULT GetFormattedLabel(IAnnotation4Base* object, CTextPropertiesPtr* out);
    // Objects without a text part add nothing.
    static void GetTextFromChoices(CAnnotationArray& choices, CAtlArray<CAtlString>& out);
    // Empty without a label part.
    static RectF GetLabelRect(IAnnotation4Base* object);
    static bool GetQuestionAnnotationLanguageDirection(IAnnotation4Base* object);

    // Labels and display. Results are plain text.
    static CAtlString MapLabelToDisplay(int n, const CAtlStringA& labelstyle, ANNOTATION_TYPE type);
    static CAtlString MapBodyToDisplay(int n, const CAtlStringA& labelstyle, const CAtlString& body);
    static void SetTranslations(const CAtlString& trueWord, const CAtlString& falseWord,
        const CAtlString& yesWord, const CAtlString& noWord);
    static CAtlString GetJrSymbolFromLabel(const CAtlString& label);
    static CAtlString GetFormattedNumberDisplay(CAtlString number);
    static CAtlString GetFormattedNumberStorage(CAtlString number);
    // Whether the edition shows numbers with a decimal comma.
    static bool UsesCommaDecimalSeparator();

    // Answers and validation.
    static bool IsChoiceCorrect(int n, const CAtlStringA& answer);
    static CAtlStringA NormalizeSelectionAnswer(const CAtlStringA& answer);
    static bool IsValidNumericAnswer(const CAtlStringA& answer, CAtlStringA& format);
    static bool IsValidPoints(const CAtlStringA& points);
    static bool IsValidQuestion(IAnnotation4Base* question, CAnnotationArray& choices);

    // Creation; null on failure.
    static CComPtr<IAnnotation4Base> CreateQuestionAnnotation(const CAtlString& label, int labelWidth,
        const CAtlString& text, int textWidth, const CAtlStringA& format, const CAtlStringA& labelstyle,
        const CAtlStringA& correct, const CAtlStringA& points, const CAtlStringA& tags,
        const CAtlStringA& explanation, const CAtlString& mathgradingoption, const CFontInfo* font,
        ITempFileManager* manager);
    static CComPtr<IAnnotation4Base> CreateQuestionChoiceAnnotation(int label, const CAtlString& labelText,
        const CAtlString& text, const CAtlStringA& format, const CFontInfo* font, ITempFileManager* manager,
        bool junior);
    static CComPtr<IAnnotation4Base> CreateQuestionChoiceAnnotation(CComPtr<IAnnotation4Base> inner,
        const CAtlString& text, const CAtlStringA& format, const CFontInfo* font, bool unused);
    static CComPtr<IAnnotation4Base> CreateQuestionShortQuestionAnnotation(
        CComPtr<IAnnotation4Base> inner, bool numeric, SHORTANSWERCREATESTYLE style);
    static CComPtr<IAnnotation4Base> CreateLeftOrderingQuestionChoiceAnnotation(
        const CAtlString& text, int label);
    // A tick, a cross or an arrow; null for any other mark.
    static CComPtr<IAnnotation4Base> CreateCorrectnessAnnotation(E_CORRECTNESS mark);
    static void ChangeQuestionChoicesToMatchFormat(CAnnotationArray& objects);

    // Defaults.
    static ShortAnswerAttribute GetDefaultShortAnswerAttribute();
    static DownloadingPlaceHolderAttributes GetDefaultDownloadingPlaceHolderAttributes(
        DownloadingPlaceHolderType type);

    // Layout and position.
    static float GetQuestionAnnotationMargin(ANNOTATION_TYPE type);
    static void AlignWholeQuestionAnnotation(
        IAnnotation4Base* object, bool leftToRight, float margin, float pageWidth);
    static bool IfQuestionAnnotationPositionChanged(IAnnotation4Base* object, float margin, float pageWidth);
    // The question's text rewrapped to width less the label's width, and
    // its height; drawn at the origin when a context is given. 0 for an
    // object without both parts.
    static float DrawToNewWidth(
        const boost::shared_ptr<GXGraphicsContext>& context, IAnnotation4Base* question, float width);

    // Arrays, filtered in place.
    static void FilterAnnotationArrayToNumericOrShortAnswerTextBox(CAnnotationArray& objects);
    static void FilterAnnotationArrayToSortedChoices(CAnnotationArray& objects);
};

// UTF-8 text made safe for an XML attribute or element, as the XML writer
// escapes attributes (XmlEscapeUtf8).
CAtlStringA escapestring(const CAtlStringA& text);
// Ordinal order for sorting.
bool sortByAlphabetic(const CAtlString& a, const CAtlString& b);
