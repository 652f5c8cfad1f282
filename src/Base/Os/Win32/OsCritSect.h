// The critical section of the Windows layer: a lock its owning thread may enter again.
// Init before first use and Delete after the last, by the owner; Enter, TryEnter and
// Leave from any thread, each Enter paired with a Leave on the same thread.
#pragma once

class CSyncCritSect;

class CCritSect {
public:
    void Init();
    void Delete();
    void Enter();
    bool TryEnter();  // false at once when another thread holds it
    void Leave();

private:
    CSyncCritSect* m_sect = nullptr;
};
