#include "automation/headless_host.h"

#include <signal.h>

#include <csignal>

#include "automation/output_file.h"
#include "automation/state_dump.h"
#include "automation/tree_dump.h"
#include "engine/base/log.h"
#include "engine/base/main_thread_queue.h"
#include "engine/core/director.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/image.h"
#include "engine/services/notification_center.h"

namespace pelmora {

namespace {
volatile std::sig_atomic_t s_stopSignal = 0;  // set by the signal handler, read between frames
}  // namespace

void HeadlessHost::stopOnSignals() {
    struct sigaction action {};
    action.sa_handler = [](int signal) { s_stopSignal = signal; };
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

int HeadlessHost::stopSignal() {
    return s_stopSignal;
}

void HeadlessHost::runFrame() {
    // Image and sheet decodes started before this frame complete in it, however long the workers
    // take: the frame a picture arrives on never depends on the machine's speed or load. Time
    // requests are not waited for (settle does that).
    eng::MainThreadQueue::getInstance().waitForFrameJobs();
    eng::Director::getInstance()->mainLoop(kFrameTime);
    m_platform.advanceTime(kFrameTime);
}

void HeadlessHost::injectEvent(const eng::PlatformEvent& event) {
    m_platform.injectEvent(event);
}

eng::Vec2 HeadlessHost::designToWindow(const eng::Vec2& designPoint) const {
    return eng::Director::getInstance()->convertToUI(designPoint);
}

bool HeadlessHost::isEnding() const {
    return s_stopSignal != 0 || eng::Director::getInstance()->isEnding();
}

void HeadlessHost::post(const std::string& name) {
    eng::NotificationCenter::getInstance()->postNotification(name);
}

void HeadlessHost::settle() {
    eng::MainThreadQueue::getInstance().waitIdle();
}

bool HeadlessHost::writeScreenshot(const std::string& path) {
    eng::Image image;
    if (!eng::Director::getInstance()->captureScreen(image)) {
        ENG_ERROR("shot %s: the frame cannot be read back", eng::printable(path).c_str());
        return false;
    }
    std::string error, png;
    if (!eng::encodeImagePng(image, png, &error) ||
        !OutputFile::write(path, png, OutputFile::Mode::Replace, &error)) {
        ENG_ERROR("shot %s: %s", eng::printable(path).c_str(), error.c_str());
        return false;
    }
    ENG_DEBUG("shot %s: %d x %d", path.c_str(), image.width, image.height);
    return true;
}

std::string HeadlessHost::stateJson() {
    return StateDump::write();
}

std::string HeadlessHost::treeJson() {
    return TreeDump::write();
}

}  // namespace pelmora
