#pragma once

// The words of the content messages: element names and request words of
// every family, each defined once.

#include "CAtlStringA.h"

// Subscriptions of the families that offer single events, and the pen
// family's commands.
extern const CAtlStringA SUB_TAG; // "OnSubscribe"
extern const CAtlStringA UNSUB_TAG; // "OnUnsubscribe"
extern const CAtlStringA CONSUME_TAG; // "EventConsumed"
extern const CAtlStringA SMOOTHINK_TAG; // "OnSmoothInk"

// Persistence.
extern const CAtlStringA PERSISTENCE_ONSETSTATE; // "OnSetState"
extern const CAtlStringA PERSISTENCE_RESTOREINITIAL; // "OnRestoreInitial"
extern const CAtlStringA PERSISTENCE_ONWRITESTATE; // "OnWriteState"

// Pen.
extern const CAtlStringA PEN_DOWN_EVENT; // "OnPenDown"
extern const CAtlStringA PEN_MOVE_EVENT; // "OnPenMove"
extern const CAtlStringA PEN_UP_EVENT; // "OnPenUp"

// Pen tray.
extern const CAtlStringA PENTRAY_PENSELECT_EVENT; // "OnPenSelect"
extern const CAtlStringA PENTRAY_ERASER_EVENT; // "OnEraser"
extern const CAtlStringA PENTRAY_NOTOOL_EVENT; // "OnNoTool"

// Text recognition.
extern const CAtlStringA TR_STATELESSRECOGNIZE; // "StatelessRecognize"
extern const CAtlStringA TR_OPENSESSION; // "OpenSession"
extern const CAtlStringA TR_ADDSTROKE; // "AddStroke"
extern const CAtlStringA TR_GETTEXT; // "GetText"
extern const CAtlStringA TR_GETTEXTOPTIONS; // "GetTextOptions"
extern const CAtlStringA TR_ONRECOGNIZEDTEXT; // "OnRecognizedText"
extern const CAtlStringA TR_ONRECOGNIZEDTEXTOPTIONS; // "OnRecognizedTextOptions"

// Scripting.
extern const CAtlStringA SCRIPT_EVALUATE; // "execute"
extern const CAtlStringA SCRIPT_LOADSCRIPT; // "loadscript"

// Messages.
extern const CAtlStringA MSG_ONSENDFLASHMESSAGE; // "onSendFlashMessage"
extern const CAtlStringA MSG_ONSENDHOSTMESSAGE; // "onSendHostMessage"

// Localization.
extern const CAtlStringA LOCALIZATION_LANGUAGE_CHANGED; // "languageChanged"

// Injection.
extern const CAtlStringA INJECTION_TEXT; // "OnInjectText"
extern const CAtlStringA INJECTION_XML; // "OnInjectXML"
extern const CAtlStringA INJECTION_SCR; // "OnInjectScreenCapture"

// Window control.
extern const CAtlStringA WIN_ONMOVE; // "onMove"
extern const CAtlStringA WIN_ONDRAGSTART; // "onDragStart"
extern const CAtlStringA WIN_ONDRAGSTOP; // "onDragStop"
extern const CAtlStringA WIN_ONSETSIZE; // "onSetSize"
extern const CAtlStringA WIN_ONDRAGRESIZESTART; // "onDragResizeStart"
extern const CAtlStringA WIN_ONDRAGRESIZESTOP; // "onDragResizeStop"
extern const CAtlStringA WIN_SHOWTITLEBAR; // "showTitleBar"
extern const CAtlStringA WIN_SETTITLE; // "setTitle"
extern const CAtlStringA WIN_SHOWOPTIONS; // "showOptions"
extern const CAtlStringA WIN_SHOWBORDER; // "showBorder"
extern const CAtlStringA WIN_ONCLOSE; // "onClose"
extern const CAtlStringA WIN_ONMINIMIZE; // "onMinimize"
extern const CAtlStringA WIN_ONMAXIMIZE; // "onMaximize"
extern const CAtlStringA WIN_ONACTIVATE; // "onActivate"
extern const CAtlStringA WIN_ONDEACTIVATE; // "onDeactivate"
extern const CAtlStringA WIN_ONFULLSCREEN; // "onFullScreen"
extern const CAtlStringA WIN_ONNORMAL; // "onNormal"
extern const CAtlStringA WIN_ICONIFY; // "iconify"
extern const CAtlStringA WIN_ONTRANSPARENT; // "onTransparent"
extern const CAtlStringA WIN_ONTRANSPARENTCOLOR; // "onTransparentColor"
extern const CAtlStringA WIN_GETDESKTOPBOUNDS; // "getDesktopBounds"
extern const CAtlStringA WIN_SENDDESKTOPBOUNDS; // "sendDesktopBounds"
extern const CAtlStringA WIN_GETZOOMRATIO; // "getZoomRatio"
extern const CAtlStringA WIN_SENDZOOMRATIO; // "sendZoomRatio"
extern const CAtlStringA WIN_ONENTER; // "onEnter"
extern const CAtlStringA WIN_ONLEAVE; // "onLeave"
extern const CAtlStringA WIN_ONPROTECTED; // "onProtected"
extern const CAtlStringA WIN_ONSELECTED; // "onSelected"
extern const CAtlStringA WIN_ONUNSELECTED; // "onUnselected"
extern const CAtlStringA WIN_SCALEMODE; // "setNoScale"

// Drag and drop.
extern const CAtlStringA DND_OVER; // "dragDropOver"
extern const CAtlStringA DND_ENTER; // "dragDropEnter"
extern const CAtlStringA DND_LEAVE; // "dragDropLeave"
extern const CAtlStringA DND_DROP; // "dragDropDrop"
extern const CAtlStringA DND_DODND; // "doDragDrop"
extern const CAtlStringA DND_DOSCREEN; // "doDragScreenCapture"
extern const CAtlStringA SUPPORTED_TYPE; // "SupportedType"
