/*
 * Headers of the lesson library share this one set of includes and forward declarations instead of
 * each pulling in the full class definitions. Value types that headers pass or store by value are
 * included, while classes used through pointers and references are only named. That keeps the
 * headers from including each other in circles, at the price that a source file must include the
 * real header before it creates an object or calls a method.
 */
#pragma once

// What every header of the lesson library names: the identifier and value
// types, and the classes that headers only pass along. Include the header
// of a class before using it.

#include "AEXP_TYPE.h"
#include "ATTACHMENT_TYPE.h"
#include "AnnotationTypes.h"
#include "CAnnProp.h"
#include "CAnnotationArray.h"
#include "CAtlArray.h"
#include "CAtlMap.h"
#include "CAtlString.h"
#include "CAtlStringA.h"
#include "CComPtr.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CRect.h"
#include "CScrivletNotifier.h"
#include "Color.h"
#include "INPUT_ID.h"
#include "InputType.h"
#include "PointF.h"
#include "QuestionTypes.h"
#include "RectF.h"
#include "SELECTION_ID.h"
#include "WinTypes.h"
#include "eThemeScope.h"
#include "tagTHEMEID.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <map>
#include <set>

// An incomplete class is enough for pointers, references and shared pointers in a signature, but
// not for a base class, a member held by value or a method call.
class CAttachmentsController;
class CAttachmentsModel;
class CCrashRecovery;
class CDocumentUIState;
class CFontInfo;
class CGroupListController;
class CGroupListModel;
class CMixedRealityHotspot;
class CPageListController;
class CPageListModel;
class CQuestion;
class CQuestionChoice;
class CScrivPageController;
class CScrivPageModel;
class CScrivPageSelection;
class CScrivletAssessmentXml;
class CScrivletDocument;
class CScrivletRdf;
class CScrivletTheme;
class CScrivletThemeController;
class CStringProp;
class CTempFileManager;
class CTemplateInfo;
class CTextPropertiesPtr;
class CUndoRedoRecord;
class CUndoRedoThemeInfoForPage;
class CVoxtalPageAttr;
class GXBitmap;
class GXBrushConfigure;
class GXGraphicsContext;
class GXImage;
class GXRegion;
class IAnnotation3D;
class IAnnotation4Table;
class IAnnotationPropertyRender;
class IAssessmentManager;
class IAttachmentsController;
class IAttachmentsModel;
class ICommandUiDelegate;
class IDocumentParent;
class IDocumentUIState;
class IFileConverter;
class IFileLock;
class IFlashPanel;
class IFullScreenChangedNotifier;
class IGraphics3DUtil;
class IGroupListController;
class IGroupListModel;
class IGroupModel;
class ILoadSaveProgressNotify;
class INumberOfUsersChangedNotifier;
class IORVANXMLWriter;
class IPageListController;
class IPageListModel;
class IPerformOnMainThread;
class IPerformOnMainThreadTarget;
class IPublicAttachmentInfo;
class IScrivPageController;
class IScrivPageModel;
class IScrivPageSelection;
class IScrivletDocument;
class IScrivletThemeController;
class IStream;
class ITableRecognizer;
class ITempFileManager;
class ITransparentBackgroundChangedNotifier;
class IUndoRedoManager;
class IVisiblePartOfDocumentChangedNotifier;
class IWhiteboardActivatedObserver;
class IZoomChangedNotifier;
class TiXmlDocument;
class TiXmlElement;
namespace Voxtal {
// IScrivletDocument returns this type by value, so code calling those methods needs its full
// definition.
class StringBuffer;
class XmlDocument;
} // namespace Voxtal
struct RESPONSE;
struct SaveAttachment;
struct tagCONTEXT_MENU_TABLESHOW_SETTINGS;
struct tagSTUDENT;
// An enum can be named ahead of its definition only with a fixed underlying type. The definition
// must state the same int32_t, or the two declarations conflict and the build fails.
enum eFlashCmd : int32_t;
enum enumAssessmentAttr : int32_t;
