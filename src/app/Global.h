#pragma once
// The shared registry: the singletons every component finds here (root, online session,
// language table, sound table, analytics, top bar, running match), the screen geometry, the
// build switches and player options, and the trace, log and error functions. Static members
// only. Objects of upper layers are held through forward-declared types, so this header
// includes none of theirs.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/ParticleArgs.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/geom/Point.h"
#include "runtime/value/Value.h"

class Main;
class MenuXXX;
class MatchLink;
class SessionLink;
class Online;
class Lang;
class GAStats;
class MyFacebook;
class TopBar;
class Loading;
class SoundList;
namespace torvik {
class mcToBitmapMk2;
class particles;
}  // namespace torvik
namespace match {
class VRN_Main;
}

class Global {
public:
    struct Size {
        double x = 0;
        double y = 0;
    };

    Global() = delete;

    static inline bool vDev = false;
    static inline bool vServerPreview = false;
    static inline bool vDebug = true;
    static inline bool vAutolog = false;
    static inline std::string vAutologName;
    static inline std::string vLogTrace;
    static inline bool vLogInfo = false;
    static inline const std::string SO_ID = "VX_SO_1_0_0";
    static inline std::shared_ptr<Main> vRoot;
    static inline std::string vVersion = "nc";
    static inline std::shared_ptr<Online> vServer;
    static inline std::shared_ptr<Lang> vLang;
    static inline std::vector<std::string> vLangOpen = {"en", "fr", "de", "it", "ja", "ko", "pt", "ru", "zh", "es"};
    static inline std::shared_ptr<GAStats> vStats;
    static inline int vIOSVersion = -1;
    static inline std::string vForceLog;
    static inline std::shared_ptr<MyFacebook> vMyFacebook;
    static inline std::shared_ptr<TopBar> vTopBar;
    // The loading screen while it is shown (a screen of the layer above; see ScreenLinks.h).
    static inline std::shared_ptr<MenuXXX> vLoading;
    // The shared rasterised images by name; none until the shell makes them.
    static inline std::shared_ptr<std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>> vImages;
    static inline std::shared_ptr<SoundList> vSound;
    static inline bool v169e = false;
    static inline bool vServerPreviewFlag = true;
    static inline match::VRN_Main* vGame = nullptr;
    static inline std::string vPseudo;
    static inline bool vAiming = false;
    static inline std::vector<std::string> vPersoTab = {"VRN_Perso_Simple", "VRN_Perso_Puppet"};
    static inline int vPersoType = 1;
    static inline bool vInitiative = false;
    static inline bool vHitPoints = true;
    static inline rt::Value vNewXP = rt::Value::null();
    static inline rt::Value vNewTrophy = rt::Value::null();
    static inline bool vErgoReverse = false;
    static inline Size vSize{640, 960};
    static inline double vResolution = 1;
    static inline std::optional<Size> vScreenDelta;
    // An external art movie is never loaded: both stay null and readers use the built-in art.
    static inline rt::Value vArtLoader = rt::Value::null();
    static inline rt::Value vArtImages = rt::Value::null();

    // How the shell makes and reaches the online session, which lives in the layer above: the
    // online layer binds both at start-up (see OnlineLink.h).
    static inline std::function<std::shared_ptr<Online>()> vServerFactory;
    static inline std::function<SessionLink*(Online&)> vServerLink;
    // The session seen through vServerLink; null while there is none or nothing is bound.
    static SessionLink* serverLink();
    // How the shell reaches the running match controller (see MatchLink.h); bound by the match layer.
    static inline std::function<MatchLink*(match::VRN_Main&)> vGameLink;
    static MatchLink* gameLink();

    // The identifier of the online session's loaded user ("" while none is loaded); the
    // online session sets it when it creates itself, since that layer sits above this one.
    static inline std::function<std::string()> vServerUserId;
    // A further receiver of the error reports, besides the analytics wrapper (tests listen here).
    static inline std::function<void(const std::string&)> vStatsError;
    // Routes the normalised trace lines to the runtime's trace sink; off in the game, where
    // the trace writes nothing.
    static inline bool vTraceOutput = false;

    // The single trace sink: normalises the text and, unless routed, discards it.
    static void myTrace(std::string_view text);
    // The line myTrace would write: a text holding "header" is muted, every text is cut to
    // its first 3000 characters.
    static std::string traceLine(std::string_view text);
    // A dated log line; kept in vLogTrace while vLogInfo is on.
    static void addLogTrace(std::string_view text);
    // The error report: fatal and user prefixes, a trace, and analytics. Returns the text
    // reported.
    static std::string onError(std::string_view text, bool fatal = false);
    static void onLCStatus(const rt::Value&) {}
    // The text of a language key in the current language; "" while no language table exists.
    static std::string getText(const std::string& key, bool sans = true);

    // Makes a value safe to insert into an HTML text (player names, server messages).
    static std::string escapeHtml(std::string_view text);
    // Replaces the first occurrence of each placeholder ("#", "#1" to "#4", "µ") by its value, in
    // one pass over the text, so that an inserted value is never replaced again. Values are
    // escaped for HTML unless `escape` is false.
    static std::string fillText(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values,
                                bool escape = true);
    // Credentials (guest device id, tokens) that must never leave through the log view: the
    // online layer registers each one it learns; withoutSecrets masks them in a text.
    static void addSecret(const std::string& secret);
    static std::string withoutSecrets(std::string text);
    static inline std::vector<std::string> vSecrets;

    // The match layout that getCoord follows: the match controller's zoom and tall-screen
    // shift. They are the match layer's statics, which this layer cannot see, so the match
    // layer points these at them; while unset the match defaults (1.15 and -25) hold.
    static inline const double* vMatchZoomCoef = nullptr;
    static inline const double* vMatchDelta169 = nullptr;

    // Stage pixels to the match's design coordinates, centred on the design area.
    static rt::Point getCoord(double x, double y, bool zoomed = true);
    // Shifts an object by a fraction of the screen margin.
    static void adjustPos(rt::DisplayObject& object, double fx = 0, double fy = 0);
    // The point (x, y) of from's coordinates in to's; without both objects, the point as given.
    static rt::Point ConvertPoint(double x = 0, double y = 0, const rt::DisplayObject* from = nullptr,
                                  const rt::DisplayObject* to = nullptr);
    // Tints an object towards a colour by amount; amount 0 restores the identity transform.
    static void setTint(rt::DisplayObject& object, uint32_t colour, double amount = 0);

    // Particle bursts through the particle manager (torvik::particleManager::startParticles,
    // the same twenty settings); null when no emitter was made.
    static std::shared_ptr<torvik::particles> startParticles(
        rt::DisplayObjectContainer* pParent, torvik::ParticlePosition pPosition = {}, torvik::ParticleArt pArt = {},
        int pNBByFrames = 1, int pNBFramesWait = 0, int pNBTotal = 0, int pNBFramesDuration = 0, double pScaleTime = 0,
        const rt::Value& pRandomFrames = true, double pScale = 1, double pScaleRandom = 0.5, double pGravity = 0,
        double pSpeedXMax = 0, double pSpeedXMin = 0, double pSpeedYMax = 0, double pSpeedYMin = 0, double pDamp = 0.98,
        const std::string& pBlendMode = "normal", const rt::Value& pRotation = false, bool pRandomSpeed = true);
    // The ready-made burst of the shared particle image of that name at a point; nothing when
    // the image is absent.
    static void addParticle(rt::DisplayObjectContainer* pParent, const std::string& pName, rt::Point pPosition);
};
