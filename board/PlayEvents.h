#pragma once
// The moments of a game that the rest of the game reacts to, and the two questions the board
// asks of the screens. The board sits below the screens, the controller and the ad bridge and
// so cannot call them; flow/ installs the one implementation that passes each moment on. With
// none installed (the level checker, a board on its own) the board plays on, no panel blocks
// it, and every moment goes unheard.
#include <functional>
#include <string>

class PlayEvents {
public:
    virtual ~PlayEvents() = default;

    // The installed events, or a silent default when none is installed.
    static PlayEvents& Get();
    // Installs `events` (not owned; null uninstalls). Returns the one it replaced, so a
    // wrapper can pass moments on to it.
    static PlayEvents* Install(PlayEvents* events);

    // --- questions ---
    // A panel that blocks play is shown: aiming waits.
    virtual bool BlocksPlay() const { return false; }
    // The tutorial's help box is up: a guided press waits for it.
    virtual bool HelpShown() const { return false; }

    // --- a game's moments ---
    // The first press of a game: a full-screen ad still being fetched is no longer wanted.
    virtual void FirstPress() {}
    // A hard or level game begins: its banner plays, then `done` puts the board into play.
    virtual void MissionIntro(std::function<void()> done) {
        if (done) done();
    }
    // Lost with continues left: the board waits for the continue decision.
    virtual void ContinueOffered() {}
    // Lost for good; `level` is a level game lost on its board or its clock.
    virtual void GameLost(bool level) { (void)level; }
    // The level's mission is done (the coins are counted already).
    virtual void LevelWon() {}
    // A milestone reached in classic or hard mode: its message, already in the player's
    // language. The board waits in Pause until the message is answered.
    virtual void Milestone(const std::string& text) { (void)text; }

    // --- the tutorial's steps ---
    // A guided shot is due: point at its column.
    virtual void CourseFinger() {}
    // Level 1's explanation after its first guided shot (the board waits in Pause).
    virtual void LevelOneCourse() {}
    // The result text of a guided level's step `id` (2 and up; the board waits in Pause).
    virtual void CourseResult(int id) { (void)id; }
    // The guided press has been taken: the finger goes.
    virtual void CoursePressed() {}
    // The first classic game's guided shot has been released: the tutorial is over.
    virtual void FirstGameCourseDone() {}
};
