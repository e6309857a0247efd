#pragma once

// The static toolbox over page objects: what callers need to ask of or do
// to objects without knowing their classes. Every operation takes objects
// through their interfaces and does nothing (or answers the empty value)
// for null objects.

#include "AnnotationTypes.h"
#include "CAtlArray.h"
#include "CAtlString.h"
#include "CComPtr.h"
#include "PointF.h"
#include "RectF.h"
#include "SizeF.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

class CAnnotationArray;
class COrvanDirectoryPath;
class COrvanFilePath;
class CWidgetRedirectHandler;
class GXImage;
class ITempFileManager;
class IAnnotationBrowserDelegate;
class IAnnotationBrowserFactory;
class IAnnotationDownloadHelper;
class IAnnotationGraphFactory;
class CBoolProp;
class CTableRecognizer;
class IORVANInkRecognizer;
class IAnnotation4Base;
class IAnnotation4List;
class IAnnotation4Parent;
class IAnnotation4Table;
class IAnnotationBrowserHost;
class IAnnotationMathController;
class IAnnotationOrdering;
class IFlashAnnotation;
class IMathDataSet;
class IUnknown;
class TiXmlElement;
struct tagPenPointF;

using COrvanFilePathArray = CAtlArray<COrvanFilePath>;

class CAnnotationManipulator {
public:
    // Type tests: false for a null object.
    static bool IsTextAnnotation(IAnnotation4Base* object);
    static bool IsShapeAnnotation(IAnnotation4Base* object);
    static bool IsCollectionAnnotation(IAnnotation4Base* object);
    static bool IsRasterImageAnnotation(IAnnotation4Base* object);
    static bool IsFlashOrVideoAnnotation(IAnnotation4Base* object);
    static bool IsTableAnnotation(IAnnotation4Base* object);
    static bool IsLearningObjectAnnotation(IAnnotation4Base* object);
    static bool IsQuestionTextAnnotation(IAnnotation4Base* object);
    static bool IsQuestionTextAnnotation(ANNOTATION_TYPE type);
    static bool IsNumericInputAnnotation(IAnnotation4Base* object);
    static bool IsShortAnswerOrNumericInputAnnotation(IAnnotation4Base* object);
    static bool IsShortAnswerOrNumericInputAnnotation(ANNOTATION_TYPE type);
    static bool IsStudentEditableDecoratedTextAnnotation(IAnnotation4Base* object);
    static bool IsStudentEditableDecoratedTextAnnotation(ANNOTATION_TYPE type);
    static bool IsTeacherEditableDecoratedTextAnnotation(IAnnotation4Base* object);
    static bool IsTeacherEditableDecoratedTextAnnotation(ANNOTATION_TYPE type);
    static bool IsChoiceOrSelectionAnnotation(IAnnotation4Base* object);
    static bool IsChoiceOrSelectionAnnotation(ANNOTATION_TYPE type);
    static bool IsAnnotationStudentsUseToRespond(IAnnotation4Base* object);
    static bool IsAnnotationStudentsUseToRespond(ANNOTATION_TYPE type);
    static bool IsGraphTableAnnotation(IAnnotation4Base* object);
    static bool IsEquationAnnotation(IAnnotation4Base* object);
    static bool Is2DGraphAnnotation(IAnnotation4Base* object);
    static bool IsConnectionAnnotation(IAnnotation4Base* object);
    static bool IsMathToolAnnotation(IAnnotation4Base* object);
    static bool IsBrowserAnnotation(IAnnotation4Base* object);
    static bool IsHTMLAnnotation(IAnnotation4Base* object);

    // Tests on common properties: false for a null object.
    static bool CanGroupAnnotation(IAnnotation4Base* object);
    // The lock flags share a bit with mask.
    static bool IsLockedAnnotation(IAnnotation4Base* object, int mask);
    static bool IsClonerAnnotation(IAnnotation4Base* object);
    // A text object framed by a shape.
    static bool IsTextInShapeAnnotation(IAnnotation4Base* object);
    static bool IsShapeDivisionAllowed(IAnnotation4Base* object);
    static bool IsVertexDisplayAllowed(IAnnotation4Base* object);
    static bool IsParentAnnotation(IAnnotation4Base* object);
    // What a student may drag on a page; a null object may be.
    static bool IsStudentMoveableAnnotation(IAnnotation4Base* object);
    // Whether selecting the object is refused on a restricted page.
    static bool IsSelectionRestrictedAnnotation(IAnnotation4Base* object, bool restrict, bool unused);
    // Matching or ordering pieces of opposite sides.
    static bool CanSnapTogether(CComPtr<IAnnotation4Base> a, CComPtr<IAnnotation4Base> b);
    // The question's XML names that format; text that is not XML is neither.
    static bool IsYesNoQuestion(IAnnotation4Base* object);
    static bool IsTrueFalseQuestion(IAnnotation4Base* object);

    // The object's face, holding one reference; empty for a null object or
    // one without it.
    static CComPtr<IAnnotation4Base> MakeBase(IUnknown* object);
    static CComPtr<IAnnotation4List> MakeList(IUnknown* object);
    static CComPtr<IAnnotation4Parent> MakeParent(IUnknown* object);
    static CComPtr<IAnnotation4Table> MakeTable(IUnknown* object);
    static CComPtr<IAnnotationOrdering> MakeOrdering(IUnknown* object);
    static CComPtr<IFlashAnnotation> MakeFlash(IUnknown* object);
    static CComPtr<IAnnotationBrowserHost> MakeBrowserHost(IUnknown* object);

    // Connections. Objects that are no end point, connector or controller
    // host answer false or empty and are left alone.

    // Whether the object answers the connection end-point face.
    static bool IsConnectionEndPoint(IAnnotation4Base* object);
    // A new connector joining the two; empty when first is no end point or
    // the connector refuses the pair.
    static CComPtr<IAnnotation4Base> Connect(IAnnotation4Base* first, IAnnotation4Base* second);
    // Joins two end points not yet joined with an existing connector.
    static bool Connect(IAnnotation4Base* connector, IAnnotation4Base* first, IAnnotation4Base* second);
    // The connector that joined them, now disconnected; empty when none.
    static CComPtr<IAnnotation4Base> Disconnect(IAnnotation4Base* first, IAnnotation4Base* second);
    // An end point's connectors, listed and disconnected; a connector
    // disconnects itself.
    static void DisconnectAll(IAnnotation4Base* object, CAnnotationArray& connectors);
    static void EnableConnection(IAnnotation4Base* connector);
    static void DisableConnection(IAnnotation4Base* connector, bool notifyEndPoints);
    // The GUIDs of a connector's ends; false, strings untouched, otherwise.
    static bool GetConnectionGuids(IAnnotation4Base* connector, CAtlString& first, CAtlString& second);
    static bool IsConnected(IAnnotation4Base* object);
    // An end point's partners or a connector's two ends.
    static void GetEndPoints(IAnnotation4Base* object, CAnnotationArray& endPoints, bool includeDisabled);
    static void GetConnections(IAnnotation4Base* object, CAnnotationArray& connectors);
    static bool IsConnectedTo(IAnnotation4Base* first, IAnnotation4Base* second);
    // Copies and object sets. Arrays are appended to, never cleared.

    // A copy by an XML round trip with new ids; empty when the text does not
    // read back. Children of a parent object are copied one by one.
    static CComPtr<IAnnotation4Base> CloneAnnotation(IAnnotation4Base* source, ITempFileManager* workingSet);
    // The object written out and read back into the working set, as it
    // reads from a page: same ids and tokens; null when either step fails.
    static CComPtr<IAnnotation4Base> CopyThroughXml(IAnnotation4Base* source, ITempFileManager* workingSet);
    // New ids for the object and, depth first, for everything inside its
    // groups; children of other compounds keep theirs.
    static void GenerateGUIDs(IAnnotation4Base* object);
    // Ties a freshly loaded set together again by the ids saved in it.
    static void FixUpParentAssociations(CAnnotationArray& objects);
    static void FixUpConnections(CAnnotationArray& objects);
    static void RegenerateDataConnections(CAnnotationArray& objects);
    // Joins the replacement to the partners of a replaced object; the old
    // connectors are listed, not disconnected.
    static void PropagateConnections(IAnnotation4Base* oldObject, IAnnotation4Base* newObject,
        CAnnotationArray& removed, CAnnotationArray& added);
    // Disconnects the connectors of from and lists the objects they joined.
    static void MoveConnections(IAnnotation4Base* from, IAnnotation4Base* to, CAnnotationArray& others);

    // Graph tables and equations feed graphs; graphs feed equations.
    static bool CanConnect(IAnnotation4Base* first, IAnnotation4Base* second);
    static void DistributeDataToConnections(IAnnotation4Base* object, bool flag);
    static void SetDataOnEndPoint(
        IAnnotation4Base* object, const boost::shared_ptr<IMathDataSet>& data, bool flag);
    // Equations keep their data to themselves: data is left alone.
    static void GetDataFromEndPoint(IAnnotation4Base* object, boost::shared_ptr<IMathDataSet>& data);
    // Asks every partner for data meant for the object; the last answer
    // wins.
    static void GetDataFromConnections(IAnnotation4Base* object);
    static bool IsMathControllerHost(IAnnotation4Base* object);
    static boost::shared_ptr<IAnnotationMathController> GetMathController(IAnnotation4Base* object);
    static void SetMathController(
        IAnnotation4Base* object, const boost::shared_ptr<IAnnotationMathController>& controller);

    // The centre of the unturned rectangle; (0, 0) for a null object.
    static PointF GetAnnotationCenter(IAnnotation4Base* object);
    // Turns the object by angle degrees about centre: its rectangle moves on
    // the circle about centre (a straight line keeps its rectangle, its
    // end points follow from the angle), its angle grows by angle, snapped
    // to a right angle when snap is set, and centre becomes its rotation
    // point. An angle of exactly 0 changes nothing.
    static void RotateAnnotationAroundPoint(IAnnotation4Base* object, PointF centre, float angle, bool snap);

    // Places a child in the frame of its turned and mirrored parent.
    // changes receives the mirror flags that were set on the child;
    // childRectangle the child's rectangle before the turn.
    static void PositionRelativeToParent(IAnnotation4Base* parent, IAnnotation4Base* child,
        CAtlArray<CBoolProp>& changes, float& childRotation, float& combinedRotation, RectF& childRectangle);
    static void PositionRelativeToParent(IAnnotation4Base* parent, IAnnotation4Base* child);
    // Turns the child back out of its parent's frame. Mirror flags the child
    // already carries stay.
    static void UnpositionRelativeToParent(IAnnotation4Base* parent, IAnnotation4Base* child);

    // Multiplies the rectangle's coordinates by factor; the page origin
    // stays.
    static void ScaleAnnotation(IAnnotation4Base* object, float factor);
    // Expresses the members of a group read with a rotation in the group's
    // unturned frame, keeping the first member where it stood on the page.
    static void FixGroupRotations(IAnnotation4List* group, CAnnotationArray& members, float angle);
    // Puts object beside anchor, left of it when there is room, else right,
    // vertically centred on it and kept on a page of the given size.
    static void PositionAnnotationRelativeToLeftOrRight(
        const CComPtr<IAnnotation4Base>& anchor, const CComPtr<IAnnotation4Base>& object, const SizeF& page);
    // Whether candidate is the child's parent itself.
    static bool HasSameParent(IAnnotation4Base* child, IAnnotation4Base* candidate);

    // Pictures of single objects.

    // The object drawn into a width x height picture framed by its redraw
    // rectangle, scaled by the larger of the two ratios. A side of 0 or less
    // follows from the other side or from the rectangle; keepAspect fits the
    // picture into the asked box. No side exceeds MaxImageSide: larger
    // pictures are scaled down keeping their aspect. Empty for a null
    // object.
    static constexpr int MaxImageSide = 4096;
    static boost::shared_ptr<GXImage> CreateImageForAnnotation(
        IAnnotation4Base* object, int width, int height, bool keepAspect);
    // A PNG of the object centred on the window colour with a margin of 2,
    // scaled down to fit, never up. E_INVALIDARG for a null object or a
    // side below 1, E_FAIL when the file was not written.
    static HRESULT CreateAnnotationThumbnail(
        IAnnotation4Base* object, const COrvanFilePath& file, int width, int height);

    // Download placeholders: objects standing for a running download, known
    // by their download tag (property 89, -1 for none). The registry keeps
    // each tag's helper (not owned; the first one given stays) and how many
    // placeholders hold it.

    // The placeholder read from a "downloadimage" element; empty when none
    // could be made.
    static CComPtr<IAnnotation4Base> CreateDownloadAnnotation(
        ITempFileManager* workingSet, float x, float y, float width, float height, CAtlString href);
    static bool IsDownloadAnnotation(IAnnotation4Base* object);
    static long GetDownloadTag(IAnnotation4Base* object);
    static void InitializeDownloadProperties(
        IAnnotation4Base* placeholder, long tag, IAnnotationDownloadHelper* helper, bool addReference);
    // False when the object's tag is not registered.
    static bool IncrementDownloadRefCount(IAnnotation4Base* object);
    static bool DecrementDownloadRefCount(IAnnotation4Base* object);
    static int GetDownloadRefCount(IAnnotation4Base* object);
    static void CopyDownloadProperties(IAnnotation4Base* source, IAnnotation4Base* destination);
    // The object stops being a placeholder; its download leaves the
    // registry only when no placeholder holds it any more.
    static void ClearDownloadProperties(IAnnotation4Base* object);
    static void SetDownloadProgress(IAnnotation4Base* object, long progress);
    // Decisions handed to the download's helper. The delete pair answers
    // true when the caller should delete the object itself; the others
    // answer the helper's verdict. Without a registered tag no helper is
    // asked: HandleRedoDownload answers false, the others true.
    static bool ConfirmDownloadAnnotationDelete(IAnnotation4Base* object);
    static bool PerformDownloadAnnotationDelete(IAnnotation4Base* object);
    static bool ConfirmDownloadCancellation(IAnnotation4Base* object);
    static bool ConfirmDownloadCancellationForPage(IAnnotation4Base* object);
    static bool HandleRedoDownload(IAnnotation4Base* object);

    // Outside engines the host registers: the graph factory, the browser
    // factory and the widget hook.

    static void RegisterGraphFactory(const boost::shared_ptr<IAnnotationGraphFactory>& factory);
    static void ReleaseGraphFactory();
    // Empty until a factory is registered.
    static const boost::shared_ptr<IAnnotationGraphFactory>& GetGraphFactory();
    static void SetBrowserFactory(const boost::shared_ptr<IAnnotationBrowserFactory>& factory);
    // A new web view; empty without a browser factory.
    static boost::shared_ptr<IAnnotationBrowserDelegate> CreateBrowserDelegate();
    // Empty, or nothing done, for an object that is no browser host.
    static boost::shared_ptr<IAnnotationBrowserDelegate> GetBrowserDelegate(IAnnotation4Base* object);
    static void SetBrowserDelegate(
        IAnnotation4Base* object, const boost::shared_ptr<IAnnotationBrowserDelegate>& delegate);
    // Drops a browser object's web view (undoing its addition).
    static void DisconnectBrowserDelegate(IAnnotation4Base* object);
    // Gives a browser object without a web view a new one that opens its
    // address (property 158); one that has a web view keeps it.
    static void ReconnectBrowserDelegate(IAnnotation4Base* object);
    static CWidgetRedirectHandler* GetWidgetRedirectHandler();

    // Whether equation text holds something worth keeping: characters that
    // show, roots, fractions and the like, or known equation-editor data.
    // Text that is not XML counts when it is not empty.
    static bool HasMSBInMathMLPString(const CAtlString& mathml);
    // Elements nested deeper than MaxMathMLDepth below element count as
    // content without being looked into. False for null.
    static constexpr int MaxMathMLDepth = 256;
    static bool HasMSBInMathMLPStringNode(TiXmlElement* element);

    // Queries over what an object holds. False, or the list left alone, for
    // a null object.

    // For a table, list takes over a new list of its cell contents, in cell
    // order; for anything else list is left as it was.
    static void GetSubAnnotationInTable(IAnnotation4Base* object, CComPtr<IAnnotation4List>& list);
    // Appends every leaf of the object's tree, children in index order; the
    // compound objects themselves are not appended, nor a leaf passed with
    // skipSelf. Nothing happens when list holds no list.
    static void QueryAllSubAnnotations(
        IAnnotation4Base* object, CComPtr<IAnnotation4List>& list, bool skipSelf);
    // A group with a connected member; nested groups are not searched.
    static bool HasConnection(IAnnotation4Base* object);
    // A group holding, at any depth of nested groups, an object of the kind.
    static bool CollectionHasMathToolAnnotations(IAnnotation4Base* object);
    static bool CollectionHasTextAnnotations(IAnnotation4Base* object);
    static bool CollectionHasFlashOrVideoAnnotations(IAnnotation4Base* object);
    // The object is of the kind or is a group holding one.
    static bool HasMathToolAnnotation(IAnnotation4Base* object);
    static bool HasFlashOrVideoAnnotation(IAnnotation4Base* object);

    // Defined by the ink library (they look into ink objects); the core
    // never calls them. Pen or calligraphic ink only, through groups:
    static bool HasOnlyPenAnnotations(IAnnotation4Base* object);
    // Strokes that may be part of a hand-drawn table outline: a rectangle,
    // or a line within about 27 degrees of an axis.
    static bool CanBeTableOutLine(const CAtlArray<tagPenPointF>& points);
    // Pen strokes (alone or grouped) or a straight line, any of whose
    // strokes can be part of a table outline; false for null.
    static bool CanRecognizedAsTableOutLine(IAnnotation4Base* object);

    // Also defined by the ink library.

    // Handwriting: the object's strokes (cut where a point's connected flag
    // is clear, and at the last point) go to the recogniser in one session
    // and its candidates are appended to answers. E_INVALIDARG for a null
    // object or recogniser, and for points that are not finite (the
    // session is then closed); otherwise the first failing call's result.
    static HRESULT DoTextRecognitionOnAnnotation(
        IAnnotation4Base* object, IORVANInkRecognizer* recognizer, CAtlArray<CAtlString>& answers);
    // More than 700 points: too much ink to recognise at once.
    static bool IsLargeAnnotationForTextRecognition(IAnnotation4Base* object);
    static constexpr size_t MaxTextRecognitionPoints = 700;
    // Handwriting rather than a table line: some candidate text, none with a
    // character that looks like a stroke ("1!_-+=TtHhIiLl|FE"), and strokes
    // that are not a square.
    static bool CanBeTextNotLikeOutLine(IAnnotation4Base* object, IORVANInkRecognizer* recognizer);
    // A new table recogniser; the caller deletes it.
    static CTableRecognizer* CreateTableRecognizer(ITempFileManager* workingSet);

    // The clean object a recognised pen stroke stands for, with the stroke's
    // colour, width and dash style and its rotation point at its centre;
    // empty for a null stroke, a group, no points, or nothing recognised.
    // The page is not touched.
    static CComPtr<IAnnotation4Base> DoRecognizeShape(IAnnotation4Base* stroke,
        CAtlArray<tagPenPointF>& points, boost::shared_ptr<ITempFileManager>& workingSet);
    // Midpoint subdivision: the midpoint of a and b; while a and b lie 75 or
    // more apart across, the midpoints of both halves are appended first,
    // depth first. Points that are not finite, or further apart across than
    // MaxFindMiddleWidth, give the midpoint without subdividing.
    static PointF findMiddle(CAtlArray<PointF>& points, PointF a, PointF b);
    static constexpr float MaxFindMiddleWidth = 75.0f * 65536.0f;

    // Where text typed into a closed shape goes: the largest rectangle grown
    // from the centre of a private copy laid into a 100 x 100 square, as
    // fractions of the object's size; (0, 0, 1, 1) when the centre is not
    // inside or the rectangle would be thinner than 0.3. The object is not
    // changed.
    static RectF FindBestTextEditRect(IAnnotation4Base* object);

    // Files an object depends on, for packing it on its own. Paths are
    // appended to the eight lists (never cleared) for the object and,
    // depth first, everything inside its groups, tables and choices. Flash
    // folders are copied to target/flash/<folder>, video folders to
    // target/<folder>, 3-D model files to target/collada/<model token>/...
    // E_FAIL for a Flash or video object without its face, or when any of
    // that content could not be copied (a 3-D file already there is kept
    // and counts as copied); otherwise the first failure of an inner
    // object. S_OK for a null object.
    static HRESULT GetDependenciesForAnnotation(IAnnotation4Base* object, const COrvanDirectoryPath& target,
        COrvanFilePathArray& images, COrvanFilePathArray& sounds, COrvanFilePathArray& flashFiles,
        COrvanFilePathArray& videoFiles, COrvanFilePathArray& attachments, COrvanFilePathArray& threeDFiles,
        COrvanFilePathArray& widgetFiles, COrvanFilePathArray& metadataFiles);
    // Where a 3-D model file goes: target/collada/token/relativeFolder (one
    // trailing "/" dropped). False when token is empty, or token or folder
    // is absolute, holds "." or "..", or resolves (links followed) outside
    // target/collada/token.
    static bool Get3DCopyFolder(const COrvanDirectoryPath& target, const CAtlString& token,
        const CAtlString& relativeFolder, COrvanDirectoryPath& destination);

    // Copies the common properties to a replacement object: information
    // flag, opacity (only when read with S_OK), rotation and flips always;
    // link, sound and sound launch kind (the sound cleared when the source
    // has none), the raw rectangle, and cloner, lock and link launch area
    // when asked. The destination's refusals are ignored.
    static void CopyAnnotationProperties(CComPtr<IAnnotation4Base> source,
        CComPtr<IAnnotation4Base> destination, bool copyPosition, bool copyLockAndCloner,
        bool copyLinkAndSound);
    // Writes the object alone as an SVG file, moved to the origin in an
    // "svg" element of its size; the object is back in place afterwards.
    // S_FALSE for a null object. The file is replaced only when the whole
    // save succeeded; otherwise an earlier file stays as it was and the
    // failure is returned.
    static HRESULT SaveAnnotationToSVGFile(
        IAnnotation4Base* object, const COrvanFilePath& file, XSAVE flavour);

    // Objects made for dropped or imported files, links and media. Those
    // with an IAnnotation4Base** result store the new object there with one
    // reference, the caller's.

    // Text objects in Times New Roman 20, wrapped within 800 x 400. Defined
    // by the text library. The link and sound texts are moved right when
    // they would stick out left of the page; the integer has no effect.
    static HRESULT CreateTextAnnotationForURL(const CAtlString& address,
        const boost::shared_ptr<ITempFileManager>& workingSet, IAnnotation4Base** result);
    static HRESULT CreateTextAnnotationForLink(const CAtlString& link, const CAtlString& text,
        ITempFileManager* workingSet, IAnnotation4Base** result, int);
    // A link "file://" + path (not prefixed twice) showing the file's name.
    static HRESULT CreateTextAnnotationForFile(
        const COrvanFilePath& file, ITempFileManager* workingSet, IAnnotation4Base** result);
    static HRESULT CreateAnnotationForSound(const CAtlString& sound, const CAtlString& text,
        ITempFileManager* workingSet, IAnnotation4Base** result);

    // Made from the page format's elements, as if read from a page: the
    // result of reading the element is returned, result stays null on
    // failure. Movies are sized by SizeMovie from their headers. A movie
    // file that is there but is not a regular file (a FIFO, a device, a
    // folder) is refused with E_INVALIDARG before anything is read.
    static HRESULT CreateAnnotationForFlashFile(const COrvanFilePath& movie, const CAtlString& href,
        ITempFileManager* workingSet, IAnnotation4Base** result);
    static HRESULT CreateAnnotationForFlashVideo(
        const CAtlString& token, ITempFileManager* workingSet, IAnnotation4Base** result);
    // 300 x 240 plus 12 each way, unless the one page of the token's folder
    // (the only match of "*.htm*", "default.htm*" or "index.htm*", tried in
    // that order) gives a viewport hint within its first MaxHtmlHintBytes.
    static constexpr int64_t MaxHtmlHintBytes = 1 << 20;
    static HRESULT CreateAnnotationForHtmlFile(
        const CAtlString& token, ITempFileManager* workingSet, IAnnotation4Base** result);
    static HRESULT CreateVoteFeedbackAnnotation(
        const boost::shared_ptr<ITempFileManager>& workingSet, IAnnotation4Base** result);
    // Empty when no object could be made.
    static CComPtr<IAnnotation4Base> CreateLearningObjectAnnotation(ITempFileManager* workingSet,
        CAtlString href, CAtlString title, float x, float y, float width, float height);
    // A movie up to 780 wide keeps its size; a wider one is scaled to 800
    // wide (height truncated). Negative sides count as 0.
    static void SizeMovie(int64_t width, int64_t height, int64_t& newWidth, int64_t& newHeight);

    // Defined by the ink library.

    // A new filled shape with the ink object's outline: fill "#rrggbb" from a
    // colour stored with red in its lowest byte, "none" for 0xFFFFFFFE and
    // 0xFFFFFFFF, rule "evenodd". Empty when no shape could be made; the ink
    // is not changed.
    static CComPtr<IAnnotation4Base> ConvertInkToShape(IAnnotation4Base* ink, unsigned int fillColour,
        const boost::shared_ptr<ITempFileManager>& workingSet);
    // The pieces of an erased object that remain go to fragments. S_FALSE
    // for a null object; the object's failure is returned as it is; changed
    // is set only on success.
    static HRESULT TurnErasedAnnotationIntoFragments(
        IAnnotation4Base* object, CAnnotationArray& fragments, bool* changed);
};

// Appends the pieces of text between delimiters, as lines read with the
// delimiter as line end: an empty piece between two adjacent delimiters and
// before a leading one, none after a trailing one, none for empty text.
std::vector<std::string>& split(const std::string& text, char delimiter, std::vector<std::string>& pieces);
std::vector<std::string> split(const std::string& text, char delimiter);

// Mirrors the child about the centre lines of a mirrored parent when the
// child is not mirrored that way yet; appends each mirror flag it set
// (horizontal, then vertical) to changes.
// The first object, in array order, read from its page with this GUID
// (property 118); an empty GUID finds nothing.
CComPtr<IAnnotation4Base> GetAnnotationFromListbyGuid(CAtlString guid, const CAnnotationArray& objects);

void ApplyParentMirroring(IAnnotation4Base* parent, IAnnotation4Base* child, CAtlArray<CBoolProp>& changes);

// Turns point about centre by degrees, clockwise on the page.
void TransformAroundPoint(PointF& point, const PointF& centre, float degrees);

// The registry index of a download tag, -1 when it is not registered.
int FindDownloadIndexForTag(long tag);
