#include "hub_handles.h"

void HubHandles::Reset() {
    for (std::unique_ptr<OpenCard>& card : m_cards)
        card.reset();
}

bool HubHandles::AnyOpen() const {
    for (const std::unique_ptr<OpenCard>& card : m_cards)
        if (card)
            return true;
    return false;
}

bool HubHandles::AllInUse() const {
    for (const std::unique_ptr<OpenCard>& card : m_cards)
        if (!card)
            return false;
    return true;
}

std::uint32_t HubHandles::Open(std::unique_ptr<OpenCard> card) {
    for (std::uint32_t index = 0; index < kHandles; ++index)
        if (!m_cards[index]) {
            m_cards[index] = std::move(card);
            return index + 1;
        }
    return 0;
}

OpenCard* HubHandles::Find(std::uint32_t handle) const {
    return handle >= 1 && handle <= kHandles ? m_cards[handle - 1].get() : nullptr;
}

bool HubHandles::Close(std::uint32_t handle) {
    if (!Find(handle))
        return false;
    m_cards[handle - 1].reset();
    return true;
}
