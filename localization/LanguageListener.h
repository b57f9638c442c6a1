#pragma once
// What the localized widgets share: each listens for a language change exactly while its
// node is shown (a hidden widget costs the change nothing) and refreshes when it is shown
// again, so a language chosen while it was hidden still reaches it.
#include "engine/Component.h"
#include "localization/Localization.h"

class LanguageListener : public eng::Component {
public:
    // Shows the widget's words or picture in the current language.
    virtual void Refresh() = 0;

    void OnShown() override;
    void OnHidden() override;
    void OnDestroy() override;
    bool subscribed() const { return m_Listening != 0; }

private:
    void Unsubscribe();
    Localization::ListenerId m_Listening = 0;
};
