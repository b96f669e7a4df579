#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/input/screen.hpp"
#include "play/ball.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

using HeadlessLevelTest = HeadlessTest;

TEST_F(HeadlessLevelTest, Probe) {
    const char* level = std::getenv("PROBE_LEVEL");
    const float xt = std::getenv("PROBE_X") ? std::stof(std::getenv("PROBE_X")) : 2.5f;
    const float k = std::getenv("PROBE_K") ? std::stof(std::getenv("PROBE_K")) : 3.0f;
    const float d = std::getenv("PROBE_D") ? std::stof(std::getenv("PROBE_D")) : 2.0f;
    const int seg = std::getenv("PROBE_SEG") ? std::stoi(std::getenv("PROBE_SEG")) : 10;
    const int maxF = std::getenv("PROBE_FRAMES") ? std::stoi(std::getenv("PROBE_FRAMES")) : 1800;
    app::HeadlessRun run(AtLevel(level ? level : "Level_1", "", maxF));
    std::string script;
    float lastX = 0;
    int start = -1;
    int finger = -1;
    for (int i = 0; i < maxF && !run.Completed() && run.Report()["deaths"].empty(); ++i) {
        run.Step();
        if (!PlayerController::Instance()->CanControl()) {
            continue;
        }
        if (run.Frame() % seg == 0) {
            auto b = Ball::Instance()->ballTransform->Position();
            float vx = (b.x - lastX) / (seg / 60.0f);
            lastX = b.x;
            float ang = Platform::Instance()->platformBody->Rotation();
            float desired = std::clamp(-(xt - b.x) * k - vx * d, -10.0f, 10.0f);
            // positive angle = right end up = ball rolls left
            int side = ang > desired ? 0 : 1;
            int f = run.Frame() + 1;
            if (finger != side) {
                if (finger >= 0) {
                    run.Touches().Add(f, eng::InputEvent::FingerUp(finger));
                    script += "hold " + std::string(finger == 0 ? "left " : "right ") +
                              std::to_string(start) + " " + std::to_string(f) + "\n";
                }
                float w = eng::Screen::Width();
                run.Touches().Add(
                    f, eng::InputEvent::FingerDown(side, {side == 0 ? w * 0.25f : w * 0.75f,
                                                          eng::Screen::Height() * 0.5f}));
                finger = side;
                start = f;
            }
            if (run.Frame() % 60 == 0)
                std::cout << run.Frame() << " ball " << b.x << "," << b.y << " ang " << ang
                          << " want " << desired << "\n";
        }
    }
    if (finger >= 0)
        script += "hold " + std::string(finger == 0 ? "left " : "right ") + std::to_string(start) +
                  " " + std::to_string(run.Frame() + 5) + "\n";
    auto r = run.Report();
    std::cout << r["outcome"] << " frames " << r["frames"] << " deaths " << r["deaths"] << "\n";
    for (auto& s : Story(r))
        std::cout << s << " ";
    std::cout << "\n" << script;
}

}  // namespace
}  // namespace vindle::test
namespace vindle::test {
namespace {
TEST_F(HeadlessLevelTest, Replay) {
    const char* level = std::getenv("PROBE_LEVEL");
    auto result = app::RunHeadlessLevel(
        AtLevel(level ? level : "Level_1", std::getenv("PROBE_SCRIPT"), 1800));
    std::cout << result.error << result.report["outcome"] << " frames " << result.report["frames"]
              << " deaths " << result.report["deaths"] << " " << result.report["ball"] << "\n";
    for (auto& s : Story(result.report))
        std::cout << s << " ";
    std::cout << "\n";
}
}  // namespace
}  // namespace vindle::test
