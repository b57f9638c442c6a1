#pragma once
// Makes and tracks the cell markers of a position mission. Its object is the marker layer,
// laid over the board so that the marker for (column, index) covers that slot.
#include <map>
#include <vector>

#include "core/MonoSingleton.h"

namespace eng {
class Node;
}
class Brick;
class Site;

class SiteFactoryManager : public Toolkit::MonoSingleton<SiteFactoryManager> {
public:
    Site* CreateSite(int array, int index);
    int GetListNum() const { return static_cast<int>(m_SiteList.size()); }
    int GetCompleteNum() const { return m_CompleteCount; }
    void Clear();

    // Counts the markers whose slot holds the mission number and dims them.
    void Update(float dt) override;

    eng::Node* m_pre = nullptr;  // marker template
    std::vector<Site*> m_SiteList;
    int m_CompleteCount = 0;
    // The play service's columns.
    const std::map<int, std::vector<Brick*>>* m_Dic = nullptr;
};
