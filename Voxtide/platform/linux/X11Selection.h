#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <vector>

struct xcb_connection_t;

namespace platform {

// One X selection (CLIPBOARD or PRIMARY) as the X server sees it from this program's own Qt
// connection: which other programs fetch text from it. A fetch counts when its target is one of
// the text targets Qt offers for plain text and it comes from any client but the one that owns
// CLIPBOARD_MANAGER: a clipboard manager fetches every new contents as soon as they appear, which
// is no paste. Without an X connection (another Qt platform) nothing
// is known and nothing is read.
//
// Threads: GUI thread only.
class X11Selection final : public QAbstractNativeEventFilter {
public:
    explicit X11Selection(const char* selectionName);
    ~X11Selection() override;
    X11Selection(const X11Selection&) = delete;
    X11Selection& operator=(const X11Selection&) = delete;

    // Calls onRead as a counted fetch is being served; an empty function stops the calls.
    void setTextReadHandler(std::function<void()> onRead);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::uint32_t ownerOf(std::uint32_t selection) const;

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t selection_ = 0;
    std::uint32_t clipboardManager_ = 0;
    std::vector<std::uint32_t> textTargets_;
    std::function<void()> onRead_;
};

} // namespace platform
