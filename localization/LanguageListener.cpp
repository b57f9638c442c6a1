#include "localization/LanguageListener.h"

void LanguageListener::OnShown() {
    if (m_Listening == 0)
        m_Listening = Localization::instance()->SubscribeChangeLanguage([this] { Refresh(); });
    Refresh();
}

void LanguageListener::OnHidden() {
    Unsubscribe();
}

void LanguageListener::OnDestroy() {
    Unsubscribe();
}

void LanguageListener::Unsubscribe() {
    if (m_Listening == 0) return;
    // The service lives for the whole run; at the very end it may be gone before the scene.
    if (Localization::HasInstance())
        Localization::instance()->UnsubscribeChangeLanguage(m_Listening);
    m_Listening = 0;
}
