#include "menu_configuration.h"

#include "unique_reg_key.h"

namespace {

constexpr wchar_t kConfigurationKey[] = L"SOFTWARE\\ZEVORAN\\ZEVORAN SD Memory Card Format";
// One value per slot of MenuConfiguration::itemIds.
constexpr const wchar_t* kItemIdValues[MenuConfiguration::kItemSlots] = {
    L"FormatMenuID0", L"FormatMenuID1", L"FormatMenuID2", L"FormatMenuID3"};
constexpr wchar_t kActionValue[] = L"FormatMenuType";

// Replaces number with the value when it is there and fits 32 bits; its type is not looked at.
void ReadNumber(HKEY key, const wchar_t* name, DWORD& number) {
    DWORD read = 0;
    DWORD bytes = sizeof read;
    if (::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &bytes) == ERROR_SUCCESS)
        number = read;
}

} // namespace

MenuConfiguration ReadMenuConfiguration() {
    MenuConfiguration configuration;
    UniqueRegKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kConfigurationKey, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return configuration;
    for (int slot = 0; slot < MenuConfiguration::kItemSlots; ++slot) {
        DWORD id = configuration.itemIds[slot];
        ReadNumber(key.Get(), kItemIdValues[slot], id);
        configuration.itemIds[slot] = id;
    }
    ReadNumber(key.Get(), kActionValue, configuration.action);
    return configuration;
}

void ApplyMenuConfiguration(HMENU menu, const MenuConfiguration& configuration) {
    for (UINT id : configuration.itemIds) {
        if (id == 0)
            continue;
        switch (configuration.action) {
        case kMenuDeleteItems:
            ::DeleteMenu(menu, id, MF_BYCOMMAND);
            break;
        case kMenuGrayItems:
            ::EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
            break;
        default:
            break;
        }
    }
}
