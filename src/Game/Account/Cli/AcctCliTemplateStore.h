// Inside the account client: the template store's records, ids and lookup tables.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Account/AcctTemplate.h"

constexpr uint32_t ACCOUNT_TEMPLATE_STORE_LOCAL = 0;
constexpr uint32_t ACCOUNT_TEMPLATE_STORES = 1;

struct AcctCliTemplateFolder {
    uint32_t id = 0;
    std::u16string name;  // relative to the type folder, '\' between folders
    uint32_t type = 0;
};

struct AcctCliTemplateRecord {
    uint32_t id = 0;
    std::u16string name;  // relative to the type folder, without extension
    uint32_t store = 0;
    uint32_t type = 0;
    // By type; a record whose first word is 0 was not loaded yet.
    AccountTemplateDataSkill skill = {};
    AccountTemplateDataEquip equip = {};

    bool IsLoaded() const { return type == ACCOUNT_TEMPLATE_TYPE_SKILL ? skill.profPrimary : equip.itemCount; }
};

// Records by id: id 0 is never given; a new record takes the most recently freed id, else the
// next one.
template <typename T>
class CAcctCliIdManager {
public:
    uint32_t Add(T* record) {
        uint32_t id;
        if (!m_freed.empty()) {
            id = m_freed.back();
            m_freed.pop_back();
        } else {
            id = (uint32_t)m_slots.size();
            m_slots.push_back(nullptr);
        }
        m_slots[id] = record;
        return id;
    }
    T* Release(uint32_t id) {
        T* record = m_slots[id];
        m_slots[id] = nullptr;
        m_freed.push_back(id);
        return record;
    }
    bool Validate(uint32_t id) const { return id < m_slots.size() && m_slots[id]; }
    T* Get(uint32_t id) const { return id < m_slots.size() ? m_slots[id] : nullptr; }
    uint32_t End() const { return (uint32_t)m_slots.size(); }

private:
    std::vector<T*> m_slots{nullptr};
    std::vector<uint32_t> m_freed;
};

class CAcctCliTemplateStore {
public:
    CAcctCliTemplateStore() = default;
    ~CAcctCliTemplateStore();
    CAcctCliTemplateStore(const CAcctCliTemplateStore&) = delete;
    CAcctCliTemplateStore& operator=(const CAcctCliTemplateStore&) = delete;

    // Removes every record (each template announced as deleted) and marks both types not
    // loaded.
    void Clear();
    // Removes the records of one type (AccountCliTemplateUnload).
    void Unload(uint32_t type);

    // Case-folded keys of the two lookup tables.
    static std::u16string Key(const std::u16string& name, uint32_t store, uint32_t type);

    AcctCliTemplateFolder* FindFolder(const std::u16string& name, uint32_t type);
    AcctCliTemplateRecord* FindTemplate(const std::u16string& name, uint32_t store, uint32_t type);
    AcctCliTemplateFolder* AddFolder(const std::u16string& name, uint32_t type);
    AcctCliTemplateRecord* AddTemplate(const std::u16string& name, uint32_t store, uint32_t type);
    void RemoveTemplate(AcctCliTemplateRecord* record);  // posts 0x10000003

    uint32_t m_state[ACCOUNT_TEMPLATE_TYPES] = {};
    CAcctCliIdManager<AcctCliTemplateFolder> m_templateDirIdManager;
    std::unordered_map<std::u16string, uint32_t> m_folderHash;
    CAcctCliIdManager<AcctCliTemplateRecord> m_templateIdManager;
    std::unordered_map<std::u16string, uint32_t> m_templateHash;
};
