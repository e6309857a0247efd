// Hit tests, handles, pointer input, gestures, forwarded commands and the
// drawing of the 3-D object against the test engine.

#include "Annotation3DTestObjects.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "IGraphics3DUtil.h"
#include "RecordingGPURenderContext.h"
#include "RecordingObject3D.h"
#include "RecordingObject3DPool.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestWorkingSet.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>

namespace {

using mosaiq::test::Annotation3DProbe;
using mosaiq::test::RecordingObject3D;
using mosaiq::test::RecordingObject3DPool;

// The fixture keeps one loaded model, with its engine, at (100, 100) to (300, 300), so the centre
// used throughout is (200, 200). Further models are added with Make and Load and live until
// TearDown.
class CoAnnotation3DInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pool must be attached before Load, since putting the path is what makes the engine.
        AttachObject3DFactoryToAnnotation3D(&pool);
        object = Make(&working);
        engine = Load(object, RectF(100, 100, 200, 200));
    }
    void TearDown() override
    {
        // The models are released while their factory is still attached. The pool is destroyed
        // after this method, so the factory pointer must not outlast it.
        holders.clear();
        AttachObject3DFactoryToAnnotation3D(nullptr);
    }
    Annotation3DProbe* Make(ITempFileManager* workingSet)
    {
        // The raw pointer is for calling the probe's own methods, while the entry in holders owns
        // the object. The new model is the last entry, which is why tests take holders.back() as
        // the leader right after making one.
        auto* made = new Annotation3DProbe(workingSet);
        holders.emplace_back();
        holders.back().Attach(static_cast<IAnnotation4Base*>(made));
        return made;
    }
    RecordingObject3D* Load(Annotation3DProbe* model, const RectF& rect)
    {
        // The path is put first and the rectangle second, so the rectangle the tests rely on is
        // the one set last.
        EXPECT_EQ(S_OK, model->PutProperty(CStringProp(PROPERTYID(159), L"/nowhere/m.dae")));
        // The qualified call goes straight to the base class and skips any override. It takes
        // edges, not a size, hence the sums: (100, 100, 200, 200) is passed as 100, 100, 300, 300.
        model->CAnnotationBase::put_RawPosition(
            rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height, false);
        return pool.Latest();
    }
    HITTEST Hit(float x, float y, unsigned long long mask, float zoom = 1)
    {
        // The target text is required by the call, but these tests look at the returned hit alone.
        CAtlString target;
        return object->HitTestAnnotationAgainstPoint(PointF(x, y), zoom, mask, target);
    }

    RecordingObject3DPool pool;
    mosaiq::test::TestWorkingSet working;
    std::vector<CComPtr<IAnnotation4Base>> holders;
    Annotation3DProbe* object = nullptr;
    RecordingObject3D* engine = nullptr;
};

// Added to the body bit, this bit asks for a hit on the mesh itself. Without it, a point inside
// the rectangle is enough.
constexpr unsigned long long kInputMesh = 0x800000000ULL;

TEST_F(CoAnnotation3DInputTest, OnlyTheMeshIsTheBodyWhenAsked)
{
    // The point lies inside the rectangle, yet the engine reports no mesh there, so the stricter
    // question finds nothing.
    EXPECT_EQ(HITTEST_NONE, Hit(150, 150, HITTEST_BODY | kInputMesh));
    EXPECT_EQ(HITTEST_BODY, Hit(150, 150, HITTEST_BODY));
    // Once the engine reports a mesh hit, the same point counts as the body under the stricter
    // question too.
    engine->meshAnswer = 2;
    EXPECT_EQ(HITTEST_BODY, Hit(150, 150, HITTEST_BODY | kInputMesh));
    EXPECT_EQ(HITTEST_NONE, Hit(50, 50, HITTEST_BODY));
    // A model on a manipulative is never hit.
    object->SetAttachedToManipulative(true);
    EXPECT_EQ(HITTEST_NONE, Hit(150, 150, HITTEST_BODY));
    object->SetAttachedToManipulative(false);
    // A model whose engine is not ready cannot be hit, even by the plain rectangle test that
    // passed above.
    engine->ready = false;
    EXPECT_EQ(HITTEST_NONE, Hit(150, 150, HITTEST_BODY));
}

TEST_F(CoAnnotation3DInputTest, ZoomsOfZeroOrLessHitNothingButMinusOne)
{
    // A zoom of -1 is accepted as a special value, while 0 and -2 are refused, so a plain check
    // for positive zooms would break the first case.
    EXPECT_EQ(HITTEST_BODY, Hit(150, 150, HITTEST_BODY, -1));
    EXPECT_EQ(HITTEST_NONE, Hit(150, 150, HITTEST_BODY, 0));
    EXPECT_EQ(HITTEST_NONE, Hit(150, 150, HITTEST_BODY, -2));
    // A coordinate that is not a number compares false with every limit, and a huge one lies
    // outside. Neither may end up as a hit.
    EXPECT_EQ(HITTEST_NONE, Hit(std::nanf(""), 150, HITTEST_BODY));
    EXPECT_EQ(HITTEST_NONE, Hit(1e30f, 150, HITTEST_BODY));
}

TEST_F(CoAnnotation3DInputTest, PendingModelIsHitInsideItsRedrawRectangle)
{
    Annotation3DProbe* pending = Make(&working);
    TiXmlDocument document;
    document.Parse("<g class=\"group\"><object3d><collada xlink:href=\"collada/T/m.dae\"/></object3d>"
                   "<image x=\"100\" y=\"100\" width=\"200\" height=\"200\"/></g>");
    // Loading from XML leaves the model pending. There is no mesh to ask, so the rectangle of the
    // image element decides, and the mesh bit alone still gives the body.
    ASSERT_EQ(S_OK, pending->LoadFromXML(document.RootElement()));
    ASSERT_TRUE(pending->ModelPending());
    CAtlString target;
    EXPECT_EQ(HITTEST_BODY, pending->HitTestAnnotationAgainstPoint(PointF(150, 150), 1, kInputMesh, target));
    EXPECT_EQ(HITTEST_NONE, pending->HitTestAnnotationAgainstPoint(PointF(20, 20), 1, kInputMesh, target));
}

TEST_F(CoAnnotation3DInputTest, HandleLayouts)
{
    const struct {
        RectF object;
        float zoom;
        // Inset and size shrink with the zoom. At zoom 1 a handle of 34 sits 4 inside the edge, so
        // the top one starts at x = 200 - 17 = 183 and the bottom one at y = 300 - 4 - 34 = 262.
        // At zoom 2 the values halve: 200 - 8.5 = 191.5 and 300 - 2 - 17 = 281. The object 100
        // wide gets compact handles of 12, at 150 - 6 = 144.
        RectF top, bottom, left;
        float radius;
        bool compact;
    } cases[] = {
        { RectF(100, 100, 200, 200), 1, RectF(183, 104, 34, 34), RectF(183, 262, 34, 34),
            RectF(104, 183, 34, 34), 12, false },
        { RectF(100, 100, 100, 100), 1, RectF(144, 104, 12, 12), RectF(144, 184, 12, 12),
            RectF(104, 144, 12, 12), 5, true },
        { RectF(100, 100, 200, 200), 2, RectF(191.5f, 102, 17, 17), RectF(191.5f, 281, 17, 17),
            RectF(102, 191.5f, 17, 17), 6, false },
    };
    for (const auto& c : cases) {
        object->CAnnotationBase::put_RawPosition(
            c.object.X, c.object.Y, c.object.X + c.object.Width, c.object.Y + c.object.Height, false);
        // The array order is left, bottom, top. The same indexes come back from HitRotationHandle
        // and are passed on to the engine.
        RectF handles[3];
        PointF centre;
        float radius = 0;
        ASSERT_TRUE(object->MakeRotationHandles(handles, centre, radius, c.zoom));
        EXPECT_EQ(c.left, handles[0]) << c.object.Width << " at " << c.zoom;
        EXPECT_EQ(c.bottom, handles[1]) << c.object.Width << " at " << c.zoom;
        EXPECT_EQ(c.top, handles[2]) << c.object.Width << " at " << c.zoom;
        EXPECT_EQ(c.radius, radius);
        EXPECT_EQ(c.compact, object->CompactHandles());
        EXPECT_EQ(PointF(c.object.X + c.object.Width / 2, c.object.Y + c.object.Height / 2), centre);
    }
    // While the scene is being explored no handles are offered, and the call says so by returning
    // false.
    object->OnSceneExplorationBegin();
    RectF handles[3];
    PointF centre;
    float radius = 0;
    EXPECT_FALSE(object->MakeRotationHandles(handles, centre, radius, 1));
}

TEST_F(CoAnnotation3DInputTest, RotationHandlesAreHit)
{
    // The top handle covers y from 104 to 138 and the bottom one 262 to 296, so these points fall
    // well inside them. Each hit test also stores which handle it found.
    EXPECT_EQ(HITTEST_ROTATE, Hit(200, 120, HITTEST_ROTATE));
    EXPECT_EQ(2, object->HitRotationHandle());
    EXPECT_EQ(HITTEST_ROTATE, Hit(200, 280, HITTEST_ROTATE));
    EXPECT_EQ(1, object->HitRotationHandle());
    EXPECT_EQ(HITTEST_ROTATE, Hit(120, 200, HITTEST_ROTATE));
    EXPECT_EQ(0, object->HitRotationHandle());
    // The disc only while shown.
    EXPECT_EQ(HITTEST_NONE, Hit(200, 200, HITTEST_ROTATE));
    // The value 4 stands for no handle. It replaces the 0 stored by the hit before, so an old
    // handle is not left behind after a miss.
    EXPECT_EQ(4, object->HitRotationHandle());
    // Selecting the object shows the disc. The point (205, 205) is about 7.1 from the centre and
    // so inside the radius of 12, and the disc answers as handle 3.
    object->OnAnnotationSelected();
    EXPECT_EQ(HITTEST_ROTATE, Hit(205, 205, HITTEST_ROTATE));
    EXPECT_EQ(3, object->HitRotationHandle());
    // With this value in property 5, none of the handles can be hit, and neither can the disc,
    // although it is still shown.
    object->PutProperty(CLongProp(PROPERTYID(5), 0x8));
    for (const PointF& p : { PointF(200, 120), PointF(200, 280), PointF(120, 200), PointF(200, 200) })
        EXPECT_EQ(HITTEST_NONE, object->HitTestRotationHandles(p, 1, HITTEST_ROTATE));
}

TEST_F(CoAnnotation3DInputTest, ClickTogglesTheDiscAndDragDoesNot)
{
    // Starts as true so that the false after the press must have been written by the call.
    bool handled = true;
    object->On2DInput(IAnnotation3D::InputBegin, PointF(150, 150), handled);
    EXPECT_FALSE(handled);
    object->On2DInput(IAnnotation3D::InputEnd, PointF(150, 150), handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(object->CentreDiscShown());
    // The second click hides the disc again. This is also the state the drag below starts from, so
    // the last check can tell that the drag did not toggle it.
    object->On2DInput(IAnnotation3D::InputBegin, PointF(150, 150), handled);
    object->On2DInput(IAnnotation3D::InputEnd, PointF(150, 150), handled);
    EXPECT_FALSE(object->CentreDiscShown());

    object->On2DInput(IAnnotation3D::InputBegin, PointF(150, 150), handled);
    // A press followed by a move is a drag, so the release is left unhandled and the disc stays
    // hidden.
    EXPECT_EQ(S_OK, object->OffsetBoundingRect(5, 0)); // records a move
    object->On2DInput(IAnnotation3D::InputEnd, PointF(155, 150), handled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(object->CentreDiscShown());
}

TEST_F(CoAnnotation3DInputTest, HandleRotationFromPressToRelease)
{
    // The hit test must come first, because it stores the handle that OnRotationHandleBegin then
    // starts. Here that is 2, the top one.
    ASSERT_EQ(HITTEST_ROTATE, Hit(200, 120, HITTEST_ROTATE));
    CComPtr<IAnnotation4Base> noLeader;
    EXPECT_TRUE(object->OnRotationHandleBegin(PointF(200, 120), 1, noLeader));
    EXPECT_EQ(2, engine->lastHandle);
    EXPECT_TRUE(object->IsRotating());
    // While a handle is turning the model, moving it is refused and its rectangle stays unchanged.
    // Otherwise one drag would both turn and shift the model.
    EXPECT_EQ(E_FAIL, object->OffsetBoundingRect(30, 30));
    RectF rect;
    object->get_RawPosition(&rect);
    EXPECT_EQ(RectF(100, 100, 200, 200), rect);
    PointF point;
    // The position goes to the engine as a rotation step and comes back unchanged in the last
    // argument.
    EXPECT_EQ(S_OK, object->PositionHandle(HITTEST_ROTATE, 1, 210, 130, false, nullptr, &point));
    EXPECT_EQ(PointF(210, 130), point);
    EXPECT_EQ(1, engine->Calls("RotateByHandle"));
    bool handled = false;
    // The release ends the rotation, reports itself as handled and still gives the engine its
    // final point. After that, moving works again.
    object->On2DInput(IAnnotation3D::InputEnd, PointF(220, 140), handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(object->IsRotating());
    EXPECT_EQ(1, engine->Calls("EndHandleRotation"));
    EXPECT_EQ(PointF(220, 140), PointF(engine->lastX, engine->lastY));
    EXPECT_EQ(S_OK, object->OffsetBoundingRect(30, 30));

    // A follower takes its leader's active handle.
    Annotation3DProbe* follower = Make(&working);
    // The follower is placed elsewhere and is never hit-tested itself, so a handle it uses can
    // only come from the leader.
    RecordingObject3D* followerEngine = Load(follower, RectF(0, 0, 100, 100));
    // After the move by 30 the left handle starts at (134, 213) and is 34 wide and high, so (140,
    // 230) lies inside it.
    ASSERT_EQ(HITTEST_ROTATE, Hit(140, 230, HITTEST_ROTATE)); // left handle, moved by 30
    ASSERT_TRUE(object->OnRotationHandleBegin(PointF(), 1, noLeader));
    // The first entry is the model made in SetUp. Making the follower appended to the list and did
    // not change that.
    CComPtr<IAnnotation4Base> leader = holders[0];
    EXPECT_TRUE(follower->OnRotationHandleBegin(PointF(5, 6), 1, leader));
    EXPECT_EQ(0, follower->ActiveRotationHandle());
    EXPECT_EQ(0, followerEngine->lastHandle);
}

TEST_F(CoAnnotation3DInputTest, Gestures)
{
    EXPECT_EQ(S_OK, object->put_GestureZAxisRotation(90));
    // The gesture angle is given in degrees and handed to the engine in radians, so 90 becomes
    // about 1.5708. Reading it converts back, hence the small tolerance.
    EXPECT_NEAR(1.5707963f, engine->axis[2][0], 1e-6);
    EXPECT_NEAR(90.0f, object->get_GestureZAxisRotation(), 1e-4);

    EXPECT_TRUE(object->OnGestureScaleStart());
    EXPECT_TRUE(object->ScaleGesture());
    // One gesture runs at a time, so starting one ends the other. The turn also starts from zero,
    // which drops the 90 degrees set above.
    EXPECT_TRUE(object->OnGestureZAxisRotationStart()); // ends the scale gesture
    EXPECT_FALSE(object->ScaleGesture());
    EXPECT_TRUE(object->ZRotationGesture());
    EXPECT_EQ(2, engine->rotationMode);
    EXPECT_EQ(0.0f, engine->axis[2][0]);
    // Ending the turn this way must also end the engine's handle rotation, or the model would
    // still count as rotating.
    EXPECT_TRUE(object->OnGestureScaleStart()); // ends the z gesture
    EXPECT_FALSE(object->ZRotationGesture());
    EXPECT_EQ(1, engine->Calls("EndHandleRotation"));
    EXPECT_FALSE(object->IsRotating());
    object->OnAnnotationSelected(); // ends every gesture
    EXPECT_FALSE(object->ScaleGesture());

    // When the engine refuses the rotation mode, the start fails and the gesture flag stays unset.
    engine->rotationModeRefused = true;
    EXPECT_FALSE(object->OnGestureZAxisRotationStart());
    EXPECT_FALSE(object->ZRotationGesture());
    EXPECT_TRUE(object->OnRotateReset());

    Annotation3DProbe* empty = Make(&working);
    // Without a model the calls still have fixed answers: starting and setting succeed, the angle
    // reads 0 and a reset reports false.
    EXPECT_TRUE(empty->OnGestureZAxisRotationStart());
    EXPECT_EQ(0.0f, empty->get_GestureZAxisRotation());
    EXPECT_FALSE(empty->OnRotateReset());
    EXPECT_EQ(S_OK, empty->put_GestureZAxisRotation(10));
}

TEST_F(CoAnnotation3DInputTest, FollowersCopyTheLeadersRotation)
{
    Annotation3DProbe* leaderObject = Make(&working);
    RecordingObject3D* leaderEngine = Load(leaderObject, RectF(0, 0, 100, 100));
    CComPtr<IAnnotation4Base> leader = holders.back();
    // Mode 0 is the first one tested, so the follower starts at -1 to show that even this value is
    // really copied.
    engine->rotationMode = -1;
    for (int mode = 0; mode < 4; ++mode) {
        leaderEngine->rotationMode = mode;
        // The values differ for each mode, so a number copied from the wrong axis would show. Mode
        // 1, for example, uses 1.5 and -2.
        leaderEngine->axis[mode][0] = 0.5f + mode;
        leaderEngine->axis[mode][1] = -1.0f - mode;
        const float free[4] = { 1, 2, 3, float(mode) };
        for (int i = 0; i < 4; ++i)
            leaderEngine->freeRotation[i] = free[i];
        EXPECT_TRUE(object->OnMultiSelectionRotation(leader)) << mode;
        EXPECT_EQ(mode, engine->rotationMode);
        EXPECT_EQ(mode, object->ActiveRotationHandle());
        // Modes 0 to 2 turn about one axis and copy its pair of values. Mode 3 is the free
        // rotation and copies from its own array of four numbers, of which the last is checked.
        if (mode < 3) {
            EXPECT_EQ(0.5f + mode, engine->axis[mode][0]);
            EXPECT_EQ(-1.0f - mode, engine->axis[mode][1]);
        } else {
            EXPECT_EQ(float(mode), engine->freeRotation[3]);
        }
    }
    CComPtr<IAnnotation4Base> none;
    // An empty leader is accepted and also answers true.
    EXPECT_TRUE(object->OnMultiSelectionRotation(none));
}

TEST_F(CoAnnotation3DInputTest, CommandsReachTheEngine)
{
    const struct {
        // The commands are stored as functions on the interface, so the calls go through
        // IAnnotation3D as a host would make them and not through the probe's own type.
        std::function<void(IAnnotation3D*)> command;
        int code;
    } cameras[] = {
        { [](IAnnotation3D* o) { o->OnCameraShiftFront(true); }, 0 },
        { [](IAnnotation3D* o) { o->OnCameraShiftBack(true); }, 1 },
        { [](IAnnotation3D* o) { o->OnCameraShiftRight(true); }, 2 },
        { [](IAnnotation3D* o) { o->OnCameraShiftLeft(true); }, 3 },
        { [](IAnnotation3D* o) { o->OnCameraShiftUp(true); }, 4 },
        { [](IAnnotation3D* o) { o->OnCameraShiftDown(true); }, 5 },
        { [](IAnnotation3D* o) { o->OnCameraLookUp(true); }, 6 },
        { [](IAnnotation3D* o) { o->OnCameraLookDown(true); }, 7 },
        { [](IAnnotation3D* o) { o->OnCameraLookRight(true); }, 8 },
        { [](IAnnotation3D* o) { o->OnCameraLookLeft(true); }, 9 },
    };
    IAnnotation3D* face = object;
    for (const auto& c : cameras) {
        // Cleared for each command so that exactly one move is expected, carrying the right code
        // and the flag that was passed in.
        engine->cameraMoves.clear();
        c.command(face);
        ASSERT_EQ(1u, engine->cameraMoves.size());
        EXPECT_EQ(std::make_pair(c.code, true), engine->cameraMoves[0]);
    }
    // The flag is passed through unchanged, so false arrives as false with the same code.
    face->OnCameraShiftFront(false);
    EXPECT_EQ(std::make_pair(0, false), engine->cameraMoves.back());

    const struct {
        std::function<void(IAnnotation3D*)> command;
        const char* operation;
    } forwarded[] = {
        { [](IAnnotation3D* o) { o->OnCameraFreeRotationBegin(1, 2); }, "BeginCameraFreeRotation" },
        { [](IAnnotation3D* o) { o->OnCameraFreeRotationMove(3, 4); }, "MoveCameraFreeRotation" },
        { [](IAnnotation3D* o) { o->OnSceneExplorationBegin(); }, "BeginSceneExploration" },
        { [](IAnnotation3D* o) { o->OnSceneExplorationEnd(); }, "EndSceneExploration" },
        { [](IAnnotation3D* o) { o->IsInSceneExplorationMode(); }, "IsInSceneExplorationMode" },
        { [](IAnnotation3D* o) { o->OnPlayPauseAnimation(); }, "PlayPauseAnimation" },
        { [](IAnnotation3D* o) { o->OnResetAnimation(); }, "ResetAnimation" },
        { [](IAnnotation3D* o) { o->IsAnimatable(); }, "IsAnimatable" },
        { [](IAnnotation3D* o) { o->OnMixedRealityInput(nullptr, nullptr); }, "OnMixedRealityInput" },
    };
    for (const auto& f : forwarded) {
        // The count is compared with its value just before the command, because commands run
        // earlier may already have raised it. The name in the table is the key under which the
        // engine counts its calls.
        const int before = engine->Calls(f.operation);
        f.command(face);
        EXPECT_EQ(before + 1, engine->Calls(f.operation)) << f.operation;
    }
    // These four are the engine's own business.
    const std::string beforeAxis = std::to_string(engine->Calls("SetAxisRotation"));
    const size_t movesBefore = engine->cameraMoves.size();
    // None of these four calls may show up as an axis rotation or as a camera move, so both counts
    // must stay as they were.
    face->SetCameraLinearVelocity(3);
    face->SetCameraAngularVelocity(3);
    face->OnCameraXAxisRotation(30);
    face->OnCameraYAxisRotation(30);
    EXPECT_EQ(beforeAxis, std::to_string(engine->Calls("SetAxisRotation")));
    EXPECT_EQ(movesBefore, engine->cameraMoves.size());
}

QImage Annotation3DInputCanvas(const std::function<void(const IAnnotation4Base::Context&)>& draw)
{
    QImage canvas(400, 400, QImage::Format_ARGB32_Premultiplied);
    // A white ground makes untouched pixels easy to recognise in the checks.
    canvas.fill(Qt::white);
    {
        // The context lives in an inner block so that drawing has ended before the canvas is
        // returned and read.
        IAnnotation4Base::Context context(new GXGraphicsContext(&canvas));
        draw(context);
    }
    return canvas;
}

boost::shared_ptr<GXImage> Annotation3DInputPicture(Qt::GlobalColor colour)
{
    // The picture is far smaller than the rectangles it is drawn into, so the checks also cover
    // the scaling. QPixmap needs a running QGuiApplication.
    QPixmap pixmap(20, 10);
    pixmap.fill(colour);
    return boost::shared_ptr<GXImage>(new GXBitmap(pixmap));
}

TEST_F(CoAnnotation3DInputTest, DrawsTheCachedPictureIntoItsRectangle)
{
    object->CAnnotationBase::put_RawPosition(100, 100, 300, 250, false);
    // Set to success first, so the E_UNEXPECTED checked below must come from the draw call, which
    // has no picture yet.
    HRESULT drawn = S_OK;
    QImage nothing = Annotation3DInputCanvas([&](const IAnnotation4Base::Context& c) {
        drawn = object->DrawAnnotation(c, RectF(0, 0, 400, 400), false, 1);
    });
    EXPECT_EQ(E_UNEXPECTED, drawn);
    EXPECT_EQ(QColor(Qt::white), nothing.pixelColor(200, 175));

    // The rectangle is 200 by 150 while the picture has twice its height as width. Red close to
    // both corners therefore means it is stretched to fill, not fitted with its proportions kept.
    object->SetCachedImage(Annotation3DInputPicture(Qt::red));
    QImage cached = Annotation3DInputCanvas([&](const IAnnotation4Base::Context& c) {
        drawn = object->DrawAnnotation(c, RectF(0, 0, 400, 400), false, 1);
    });
    EXPECT_EQ(S_OK, drawn);
    for (const QPoint& inside : { QPoint(102, 102), QPoint(200, 175), QPoint(297, 247) })
        EXPECT_EQ(QColor(Qt::red), cached.pixelColor(inside)) << inside.x() << "," << inside.y();
    // These points lie three pixels outside the edges, which leaves room for a softened border.
    for (const QPoint& outside : { QPoint(97, 175), QPoint(303, 175), QPoint(200, 97), QPoint(200, 253) })
        EXPECT_EQ(QColor(Qt::white), cached.pixelColor(outside)) << outside.x() << "," << outside.y();

    // The cached picture is still set, but an engine that is not ready stops it from being drawn.
    engine->ready = false;
    QImage notReady = Annotation3DInputCanvas([&](const IAnnotation4Base::Context& c) {
        drawn = object->DrawAnnotation(c, RectF(0, 0, 400, 400), false, 1);
    });
    EXPECT_EQ(E_UNEXPECTED, drawn);
    EXPECT_EQ(QColor(Qt::white), notReady.pixelColor(200, 175));
}

TEST_F(CoAnnotation3DInputTest, DrawsTheWorkingSetsPictureOrThumbnail)
{
    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    // The PNG is encoded in memory and stored in the working set under the name used as the image
    // token, so no file from disk is needed.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(blue.save(&buffer, "PNG"));
    ASSERT_TRUE(working.AddFile(L"snap.png", png));
    object->SetImageToken(L"snap.png");
    // Full drawing and thumbnail must both find the picture and keep it inside the rectangle from
    // 100 to 300, so (50, 50) stays white.
    for (bool thumbnail : { false, true }) {
        HRESULT drawn = E_FAIL;
        QImage canvas = Annotation3DInputCanvas([&](const IAnnotation4Base::Context& c) {
            drawn = object->DrawAnnotation(c, RectF(0, 0, 400, 400), thumbnail, 1);
        });
        EXPECT_EQ(S_OK, drawn) << thumbnail;
        EXPECT_EQ(QColor(Qt::blue), canvas.pixelColor(200, 200)) << thumbnail;
        EXPECT_EQ(QColor(Qt::white), canvas.pixelColor(50, 50)) << thumbnail;
    }
    // A token without a file behind it gives the same failure as having no picture.
    object->SetImageToken(L"missing.png");
    HRESULT drawn = S_OK;
    Annotation3DInputCanvas([&](const IAnnotation4Base::Context& c) {
        drawn = object->DrawAnnotation(c, RectF(0, 0, 400, 400), false, 1);
    });
    EXPECT_EQ(E_UNEXPECTED, drawn);
}

TEST_F(CoAnnotation3DInputTest, NoLiveDrawingWithoutARenderContext)
{
    IAnnotation4Base::Context none;
    // Live drawing depends on the host's render context, so the call fails even though a model is
    // loaded.
    EXPECT_EQ(E_FAIL, object->DrawAnnotation3D(none, RectF(0, 0, 100, 100), 1));
    EXPECT_FALSE(object->CanDisguise());
    // The conditional turns the expected E_FAIL into S_OK, so this check holds exactly when saving
    // the picture fails.
    EXPECT_EQ(S_OK, object->CacheAndSaveCached3DImage() == E_FAIL ? S_OK : E_FAIL);
    // Without a render context the bounds cannot replace the rectangle, so it has to survive this
    // call unchanged.
    object->UpdateRectFrom3DObjectBounds();
    RectF rect;
    object->get_RawPosition(&rect);
    EXPECT_EQ(RectF(100, 100, 200, 200), rect);
    // No graphics utility: no selection is drawn.
    QImage canvas = Annotation3DInputCanvas([&](const IAnnotation4Base::Context& c) {
        EXPECT_EQ(S_OK, object->DrawAnnotationSelectionStuff(c, 1, 0xFFFFFFFFull, true, Color(0xFF0000FFu)));
    });
    EXPECT_EQ(QColor(Qt::white), canvas.pixelColor(100, 100));
}

class CoAnnotation3DInputUtil : public IGraphics3DUtil {
public:
    // The answer is an empty picture for each kind, so the handle colours checked below cannot
    // come from an image.
    boost::shared_ptr<GXImage> GetRotationHandleImage(int kind) override { return {}; }
};

// With a host's render context and graphics utility the selection shows the
// three handles (green top, blue bottom, red left) and the centre disc.
TEST_F(CoAnnotation3DInputTest, SelectionDrawsHandlesWithAHostsContext)
{
    mosaiq::test::RecordingGPURenderContext context;
    CoAnnotation3DInputUtil util;
    AttachGraphics3DUtilToAnnotation3D(&util);
    // Both parts are needed before a selection is drawn, the utility attached for the whole
    // library and the context set on this object.
    object->renderContext = &context;
    // Selecting shows the centre disc, which the pixel test at (200, 205) needs.
    object->OnAnnotationSelected();
    QImage canvas = Annotation3DInputCanvas([&](const IAnnotation4Base::Context& c) {
        EXPECT_EQ(S_OK, object->DrawAnnotationSelectionStuff(c, 1, 0xFFFFFFFFull, true, Color(0xFF0000FFu)));
    });
    // The points are the middles of the handles: 104 + 17 = 121 for top and left, and 262 + 17 =
    // 279 for the bottom. The disc is tested 5 below the centre, inside its radius of 12.
    EXPECT_EQ(QColor(0, 0xC4, 0), canvas.pixelColor(200, 121));
    EXPECT_EQ(QColor(0, 0, 0xFF), canvas.pixelColor(200, 279));
    EXPECT_EQ(QColor(0xFF, 0, 0), canvas.pixelColor(121, 200));
    EXPECT_NE(QColor(Qt::white), canvas.pixelColor(200, 205)); // the disc
    // Model, utility and selection stay as they were, so a white pixel now shows that the context
    // alone can switch the handles off.
    context.overlaySuppressed = true;
    QImage plain = Annotation3DInputCanvas([&](const IAnnotation4Base::Context& c) {
        object->DrawAnnotationSelectionStuff(c, 1, 0xFFFFFFFFull, true, Color(0xFF0000FFu));
    });
    EXPECT_EQ(QColor(Qt::white), plain.pixelColor(200, 121));
    // The utility is a local object, so it must be detached before the test returns.
    AttachGraphics3DUtilToAnnotation3D(nullptr);
}

// The live path, as a host with a GPU render context would run it: the
// pending model is made for real, keeps its turn and rectangle, and its
// labels are made.
TEST_F(CoAnnotation3DInputTest, LiveDrawingWithAHostsContext)
{
    Annotation3DProbe* pending = Make(&working);
    TiXmlDocument document;
    document.Parse("<g class=\"group\"><object3d><collada xlink:href=\"collada/T/m.dae\" "
                   "object_transformation3d=\"rotate(2,0,0,0,2,0,0,0,2)\"/></object3d>"
                   "<image x=\"100\" y=\"100\" width=\"200\" height=\"200\"/>"
                   "<labels><label anchor_x=\"10\" anchor_y=\"20\"><text/></label></labels></g>");
    // The label in the document holds a text element, so the annotations are registered before
    // loading.
    RegisterTextTableQuestionAnnotations();
    ASSERT_EQ(S_OK, pending->LoadFromXML(document.RootElement()));
    mosaiq::test::RecordingGPURenderContext context;
    pending->renderContext = &context;
    // A context that cannot render makes the call fail. The count of models is taken after this,
    // so the increase by one belongs to the successful draw alone.
    context.canRender = false;
    EXPECT_EQ(E_FAIL, pending->DrawAnnotation3D(IAnnotation4Base::Context(), RectF(), 1));
    context.canRender = true;

    QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
    IAnnotation4Base::Context page(new GXGraphicsContext(&canvas));
    const int made = pool.ModelsMade();
    // This one draw makes the pending model, applies its stored state, prepares the first draw,
    // renders, and creates the labels that were waiting.
    ASSERT_EQ(S_OK, pending->DrawAnnotation3D(page, RectF(0, 0, 400, 400), 0)); // the default zoom
    EXPECT_EQ(made + 1, pool.ModelsMade());
    EXPECT_EQ(std::make_pair(false, true), pool.CreateFlags().back());
    EXPECT_FALSE(pending->ModelPending());
    RecordingObject3D* live = pool.Latest();
    // Index 8 is the ninth number of the rotate list in the document, a 2, which shows that the
    // stored turn reached the new engine.
    EXPECT_EQ(2.0f, live->Transformation()[8]);
    EXPECT_EQ(1, live->Calls("PrepareFirstDraw"));
    EXPECT_EQ(1, context.Calls("RenderObject3D"));
    ASSERT_TRUE(live->ViewTransform());
    EXPECT_EQ(1, pending->GetLabelCount());
    // The waiting labels are used up when the real one is made, so a later draw does not add it
    // again.
    EXPECT_TRUE(pending->PendingLabels().IsEmpty());
    RectF rect;
    pending->get_RawPosition(&rect);
    // The engine has no screen bounds yet, so the rectangle of the image element stays in place.
    EXPECT_EQ(RectF(100, 100, 200, 200), rect);
    // No bounds yet: the engine's own scale, the anchor at the corner.
    EXPECT_EQ(100.0f, live->positionAndScale[0]);
    EXPECT_EQ(1.0f, live->positionAndScale[6]);
    EXPECT_EQ(1, context.Calls("CaptureObject3DImage"));

    // Projected bounds become the rectangle; a model without extent keeps
    // its anchor in the middle.
    live->hasScreenBounds = true;
    live->boundsLeft = 50;
    live->boundsTop = 60;
    live->boundsRight = 50;
    live->boundsBottom = 160;
    live->screenAnchor = PointF(50, 85);
    live->scaleX = 2;
    pending->OnRotateReset(); // the bounds are dirty again
    ASSERT_EQ(S_OK, pending->DrawAnnotation3D(page, RectF(0, 0, 400, 400), 1));
    pending->get_RawPosition(&rect);
    EXPECT_EQ(RectF(50, 60, 0, 100), rect);
    EXPECT_EQ(50.0f, live->positionAndScale[0]);
    EXPECT_EQ(85.0f, live->positionAndScale[1]);
    // The scale now follows the engine's scaleX of 2, where the first draw without bounds used 1.
    EXPECT_EQ(2.0f, live->positionAndScale[6]);
    // The second draw captures a new picture, since the one from the first draw shows the old
    // state.
    EXPECT_EQ(2, context.Calls("CaptureObject3DImage"));
}

TEST_F(CoAnnotation3DInputTest, DisguiseNeedsAModel)
{
    Annotation3DProbe* empty = Make(&working);
    // With no model behind it the request has no effect, so the object does not count as
    // disguised.
    empty->SetDisguised(true);
    EXPECT_FALSE(empty->IsDisguised());
    object->SetDisguised(true);
    EXPECT_FALSE(object->IsDisguised()); // no render context, no disguise
    // The engine is told about the request even when the object cannot be disguised for lack of a
    // render context.
    EXPECT_EQ(1, engine->Calls("SetDisguisedState"));
    mosaiq::test::RecordingGPURenderContext context;
    object->renderContext = &context;
    object->SetDisguised(true);
    EXPECT_TRUE(object->IsDisguised());
    EXPECT_EQ(2, engine->Calls("SetVisible"));
    // A disguised model is neither turned nor made to follow.
    Annotation3DProbe* other = Make(&working);
    Load(other, RectF(0, 0, 10, 10));
    CComPtr<IAnnotation4Base> otherLeader = holders.back();
    // The leader has a model and could be followed, so the refusal comes from the disguise.
    EXPECT_FALSE(object->OnMultiSelectionRotation(otherLeader));
    // An object without a model answers true to this same call, while a disguised one answers
    // false.
    EXPECT_FALSE(object->OnGestureZAxisRotationStart());
}

} // namespace
