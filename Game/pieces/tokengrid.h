// The match finder: a snapshot of the board's token pointers on which runs
// of three or more equal tokens are found, and the swaps of two neighbours
// that would make one. Tokens are asked only whether they match and whether
// they can swap; a trial swap exchanges two entries and puts them back.
#pragma once

#include "Math/vector2.h"

#include <array>
#include <functional>
#include <vector>

namespace vek {

class Token;

class TokenGrid {
public:
    struct Entry {
        Token* token = nullptr;
        // Length of the run last measured through this entry on each axis;
        // 0 while not measured in this scan.
        int run_h = 0;
        int run_v = 0;
        // The token's Token::match_key, taken at the start of a keyed scan.
        int key = -1;
    };

    // The swap of the entries (x1, y1) and (x2, y2); the finder makes only
    // (x, y, x + 1, y) and (x, y, x, y + 1).
    struct Move {
        int x1 = 0;
        int y1 = 0;
        int x2 = 0;
        int y2 = 0;
    };

    // What destroying a token is worth, taken once before a scored search:
    // by the entry it stands on, -1 where that is nothing, and by the token
    // itself, -1 where it does not break; a listing in a group of
    // long_match or more earns long_bonus too. A listing is worth the sum,
    // at most INT_MAX.
    struct Worth {
        std::vector<int> at;
        std::vector<long long> token;
        int long_match = 0;
        int long_bonus = 0;
    };

    // Called once for every listing of a group, with the group's size.
    using MatchCallback = std::function<void(Token* token, int group_size)>;
    using MoveCallback = std::function<void(const Move& move, int score)>;

    // Every entry empty; the grid keeps its storage when it shrinks and
    // reserves what a scan of this size needs, so scans do not allocate.
    void resize(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool contains(const Vector2<int>& p) const
    {
        return p.x >= 0 && p.y >= 0 && p.x < m_width && p.y < m_height;
    }
    Entry& at(const Vector2<int>& p) { return m_cells[p.y * m_width + p.x]; }
    const Entry& at(const Vector2<int>& p) const { return m_cells[p.y * m_width + p.x]; }
    Token* token(const Vector2<int>& p) const { return at(p).token; }
    void set_token(const Vector2<int>& p, Token* token) { at(p).token = token; }

    // Whether a group of three or more listings stands on the grid. An
    // empty callback stops at the first group (found by key while every
    // token matches by key); otherwise every listing of every group is
    // reported in list order.
    bool find_matches(const MatchCallback& callback);
    // Measures the run through p on the axis (0 horizontal, 1 vertical) once
    // per scan, lists its tokens into `group` when it is 3 or longer and
    // follows the runs that cross it, so a crossing joins the same group.
    void mark_run(const Vector2<int>& p, int axis, std::vector<Token*>& group);
    // Whether the swap makes a match anywhere on the grid; with a score, the
    // worth of every token of every match is added to it. The grid is left
    // as it was.
    bool try_swap(const Move& move, int* score);
    // Every swap that makes a match, in row order of its first entry, the
    // horizontal one first; an empty callback stops at the first.
    bool find_moves(const MoveCallback& callback, bool with_score);

    // The same answers, listings and scores as try_swap and find_moves, for
    // a grid on which no run stands: every run a swap makes then passes
    // through one of its two entries, so only the runs around them are
    // measured. That holds while tokens match by key; a grid with a token
    // that must be asked is scanned whole.
    bool try_swap_settled(const Move& move, int* score);
    bool find_moves_settled(const MoveCallback& callback, bool with_score);
    // find_moves_settled scored from the worth tables instead of asking the
    // field for every listing: the runs a swap makes are read from the
    // lengths of equal keys beside each entry, measured once per search.
    bool find_moves_worth(const MoveCallback& callback, const Worth& worth);
    // The listings a full scan would report after the swap, on a grid where
    // no run stands; the grid is left as it was.
    bool settled_matches(const Move& move, const MatchCallback& callback);

    // A scan until the scope ends: every entry's key is taken once, as the
    // tokens do not change while the grid is searched, and runs are
    // measured by key when every token matches by key. The searches open
    // one each; a caller's scope around several takes the keys once.
    class KeyedScan {
    public:
        explicit KeyedScan(TokenGrid& grid);
        ~KeyedScan();
        KeyedScan(const KeyedScan&) = delete;
        KeyedScan& operator=(const KeyedScan&) = delete;

    private:
        TokenGrid& m_grid;
        bool m_outer;
    };

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<Entry> m_cells;
    // The listings of the group being measured, reused from seed to seed.
    std::vector<Token*> m_group;
    // Whether each entry's token can swap, asked once per move search.
    std::vector<char> m_swappable;
    // A scored search's view of an entry, on a grid with a border of
    // entries without key all round, so that no step needs a bounds test:
    // its key, whether it can swap, and how many entries beyond it on each
    // side (left, right, up, down) hold its key.
    struct Near {
        int key = -1;
        bool swappable = false;
        std::array<unsigned char, 4> reach{};
    };
    std::vector<Near> m_near;
    // Within a keyed scan, and whether its runs are measured by the
    // entries' keys.
    bool m_in_scan = false;
    bool m_keyed = false;

    static void swap_tokens(Entry& a, Entry& b);
    // In a keyed scan: whether a run of three or more stands.
    bool run_stands_by_key() const;
    // In a keyed scan: false when swapping the entries surely makes no run,
    // measured on the keys alone.
    bool may_match(const Vector2<int>& a, const Vector2<int>& b);

    // The length of the run through p on the axis, measured without marks.
    int run_length(const Vector2<int>& p, int axis, Vector2<int>& start) const;
    // The matches of a settled grid after its entries a and b changed.
    bool matches_around(const Vector2<int>& a, const Vector2<int>& b, const MatchCallback& callback);
    // Both entries hold tokens that can swap; b lies inside.
    bool can_try(const Move& move) const;
    // settled_matches, scored when asked.
    bool swap_settled(const Move& move, int* score);
    // The worth of the group a swap makes at p, which now holds the token
    // of `from`, both indices of m_near, added to `score`; `arm` holds the
    // equal keys beside p on each side, and a run of three stands there.
    void group_worth(std::size_t p, std::size_t from, const int (&arm)[4], const Worth& worth, int& score) const;
    template <class Try>
    bool each_move(const MoveCallback& callback, bool with_score, Try try_move);
};

// Scores the tokens of a trial swap's matches: the two swapped tokens still
// hold their old cells, so each is scored on the other's.
struct CheckSwapExplodeFunctor {
    Token* first = nullptr;
    Token* second = nullptr;
    int* score = nullptr;

    void operator()(Token* token, int group_size) const;
};

} // namespace vek
