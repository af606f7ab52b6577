#pragma once
// The share-sheet wrapper: a clip that, once on the stage, renders the pitch art into a
// picture and opens the share sheet with a title, a text and (unless its type is 2) the
// picture. It closes itself when the share is done or when the player touches the screen.
//
// The share sheet is a capability (ShareSheet): the desktop form saves the picture as PNG,
// with the text beside it, under the user's data folder and reports where.
#include <functional>
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"
#include "runtime/events/EventDispatcher.h"

namespace rt {
class BitmapData;
class Bitmap;
}  // namespace rt

class ShareSheet {
public:
    struct Outcome {
        bool shared = false;
        std::string where;  // what the sheet reports (the desktop: the files written)
    };
    virtual ~ShareSheet() = default;
    virtual bool isAvailable() const = 0;
    // `picture` may be null (text only).
    virtual Outcome share(const std::string& title, const std::string& text, const rt::BitmapData* picture) = 0;

    static std::shared_ptr<ShareSheet> shared();
    static void setShared(std::shared_ptr<ShareSheet> sheet);
};

// Saves the picture and the text in <data folder>/shared/.
class DesktopShareSheet : public ShareSheet {
public:
    bool isAvailable() const override { return true; }
    Outcome share(const std::string& title, const std::string& text, const rt::BitmapData* picture) override;
};

class MyShare : public rt::MovieClip {
public:
    MyShare(int type, const std::string& args = "");
    ~MyShare() override;

    int vType;
    std::shared_ptr<rt::BitmapData> vBitmapMk2;
    std::shared_ptr<rt::DisplayObject> vGraf;
    std::string vURL = "share url...";
    bool vDebug = false;
    // The texts: the "shareTitle" and "shareDesc" keys (the shell binds the lookup).
    static inline std::function<std::string(const std::string&)> vGetText;
    // What the last share reported (tests, traces).
    std::string vLastShared;

    void init();
    std::shared_ptr<rt::DisplayObject> getGraf();
    void startConversion();
    void startConversionDo();
    void onConversionDone();
    void shareGeneric();
    void onShared(const std::string& where);
    void onTouchDown(rt::Event& event);
    void doQuit();
    void destroy();
    void bitmapDataDispose();
    bool initSocialExtension();

private:
    rt::ListenerId vStageListener = 0;
    rt::ListenerId vStageMouseListener = 0;
    rt::Stage* vStage = nullptr;
};
