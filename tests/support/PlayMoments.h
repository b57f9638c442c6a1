/*
 * Puts a recorder in front of the installed PlayEvents handler for as long as the recorder lives.
 * Each reported event is appended to one list, in order, before the earlier handler runs; the two
 * questions, BlocksPlay and HelpShown, are forwarded without a record. Tests query the list
 * through Count, Has and HasCourseResult. Since the destructor reinstalls the handler found at
 * construction, nested recorders must end in reverse order.
 */
#pragma once
// Records the moments the board reports (what it asks of the screens, the controller and the
// ad bridge), then passes each on to the events installed before it, so the game behaves as
// it does without the recorder.
#include <algorithm>
#include <string>
#include <vector>

#include "board/PlayEvents.h"

namespace test_support {

enum class Moment {
    FirstPress,
    MissionIntro,
    ContinueOffered,
    GameLost,
    LevelLost,
    LevelWon,
    Milestone,
    CourseFinger,
    LevelOneCourse,
    CourseResult,
    CoursePressed,
    FirstGameCourseDone,
};

// Moments that carry no step or message leave id at 0 and text empty.
struct Recorded {
    Moment moment;
    int id = 0;        // CourseResult's step
    std::string text;  // Milestone's message
};

class PlayMoments : public PlayEvents {
public:
    PlayMoments() { next_ = PlayEvents::Install(this); }
    ~PlayMoments() override { PlayEvents::Install(next_); }
    PlayMoments(const PlayMoments&) = delete;
    PlayMoments& operator=(const PlayMoments&) = delete;

    int Count(Moment m) const {
        return static_cast<int>(std::count_if(list.begin(), list.end(),
                                              [m](const Recorded& r) { return r.moment == m; }));
    }
    bool Has(Moment m) const { return Count(m) > 0; }
    bool HasCourseResult(int id) const {
        return std::any_of(list.begin(), list.end(), [id](const Recorded& r) {
            return r.moment == Moment::CourseResult && r.id == id;
        });
    }
    // Forgets what was recorded so far; the recorder stays installed and keeps forwarding.
    void Clear() { list.clear(); }

    std::vector<Recorded> list;

    bool BlocksPlay() const override { return Next().BlocksPlay(); }
    bool HelpShown() const override { return Next().HelpShown(); }
    void FirstPress() override {
        Add(Moment::FirstPress);
        Next().FirstPress();
    }
    void MissionIntro(std::function<void()> done) override {
        Add(Moment::MissionIntro);
        // The callback is handed on and not called here, so the next handler alone decides when
        // the intro is done.
        Next().MissionIntro(std::move(done));
    }
    void ContinueOffered() override {
        Add(Moment::ContinueOffered);
        Next().ContinueOffered();
    }
    void GameLost(bool level) override {
        // One callback serves both kinds of game, so a lost level counts as LevelLost and not as
        // GameLost.
        Add(level ? Moment::LevelLost : Moment::GameLost);
        Next().GameLost(level);
    }
    void LevelWon() override {
        Add(Moment::LevelWon);
        Next().LevelWon();
    }
    void Milestone(const std::string& text) override {
        list.push_back({Moment::Milestone, 0, text});
        Next().Milestone(text);
    }
    void CourseFinger() override {
        Add(Moment::CourseFinger);
        Next().CourseFinger();
    }
    void LevelOneCourse() override {
        Add(Moment::LevelOneCourse);
        Next().LevelOneCourse();
    }
    void CourseResult(int id) override {
        list.push_back({Moment::CourseResult, id, {}});
        Next().CourseResult(id);
    }
    void CoursePressed() override {
        Add(Moment::CoursePressed);
        Next().CoursePressed();
    }
    void FirstGameCourseDone() override {
        Add(Moment::FirstGameCourseDone);
        Next().FirstGameCourseDone();
    }

private:
    void Add(Moment m) { list.push_back({m, 0, {}}); }
    // With no earlier handler, next_ is null and calls go to a plain PlayEvents, whose base class
    // behaviour answers them; callers need no null check.
    PlayEvents& Next() const {
        static PlayEvents silent;
        return next_ ? *next_ : silent;
    }
    PlayEvents* next_ = nullptr;
};

}  // namespace test_support
