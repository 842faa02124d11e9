#pragma once

// Counts the openings of the about box. Every sixth opening after a reset also
// opens the maker's web page.
class AboutBoxCounter
{
public:
    // Counts one creation of the about box. True when the count passes 5: this
    // opening also shows the maker's web page, and the count starts again at 0.
    bool countCreation();
    void reset() { m_count = 0; }
    int count() const { return m_count; }

private:
    int m_count = 0;
};
