// The token kinds of a mission, the weighted draw of a new token's kind and
// the start fill that makes no run of three.
#include "Game/field/field.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"
#include "Game/pieces/tokengrid.h"
#include "Game/profile/profile.h"

#include "sprite/spriterandom.h"

#include "skin/skinpath.h"

#include "base/clone.h"
#include "base/log.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vek {

namespace {

// Draws that land on the banned kind are repeated this often; then the
// first kind that may be drawn is taken, so that a draw always ends.
const int k_banned_redraws = 64;

} // namespace

void Field::set_banned_kind(const StrCache& kind, int time_ms)
{
    m_banned_kind = kind;
    m_banned_time = time_ms;
}

void Field::choose_token_kinds(CargoType type, int n)
{
    const Profile* profile = Profile::current();
    const GameData* data = GameData::instance();
    if (!profile || !data)
        return;
    struct Candidate {
        StrCache kind;
        const CargoData* cargo;
    };
    std::vector<Candidate> candidates;
    for (const StrCache& kind : profile->m_tokens) {
        const auto found = data->m_cargo.find(kind);
        if (found != data->m_cargo.end() && found->second.type == type)
            candidates.push_back({kind, &found->second});
    }
    for (std::size_t i = 1; i < candidates.size(); ++i)
        std::swap(candidates[i], candidates[static_cast<std::size_t>(sprite_random()) % (i + 1)]);
    for (int taken = 0; taken < n && !candidates.empty(); ++taken) {
        std::size_t best = 0;
        int best_score = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            int score = candidates[i].cargo->count * 10;
            bool new_colour = true;
            for (const KindWeight& chosen : m_kinds) {
                const auto found = data->m_cargo.find(chosen.kind);
                if (found != data->m_cargo.end() && found->second.color == candidates[i].cargo->color)
                    new_colour = false;
            }
            if (new_colour)
                score += 5;
            if (i == 0 || score > best_score) {
                best = i;
                best_score = score;
            }
        }
        m_kinds.push_back({candidates[best].kind, 100});
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
    }
}

SharedPtr<Token> Field::random_token()
{
    // Kinds without weight are never drawn; the total is wide so that no
    // sum of weights overflows.
    long long total = 0;
    const KindWeight* fallback = nullptr;
    for (const KindWeight& kind : m_kinds) {
        if (kind.weight <= 0)
            continue;
        total += kind.weight;
        if (!fallback && kind.kind != m_banned_kind)
            fallback = &kind;
    }
    if (!fallback) {
        report_assertion("Game/field", __LINE__, "No token kind to draw.");
        return nullptr;
    }
    const KindWeight* drawn = nullptr;
    for (int attempt = 0; attempt < k_banned_redraws && !drawn; ++attempt) {
        long long c = static_cast<long long>(sprite_random() % 32768) * total / 32768 + 1;
        for (const KindWeight& kind : m_kinds) {
            if (kind.weight <= 0)
                continue;
            c -= kind.weight;
            if (c < 1) {
                if (kind.kind != m_banned_kind)
                    drawn = &kind;
                break;
            }
        }
    }
    if (!drawn)
        drawn = fallback;

    return make_token(drawn->kind);
}

SharedPtr<Token> Field::make_token(const StrCache& kind)
{
    // Each kind's node is read once, into a model that never comes on the
    // board; the tokens are copies of it with sprites of their own.
    auto model = std::find_if(m_token_models.begin(), m_token_models.end(),
                              [&kind](const std::pair<StrCache, SharedPtr<Token>>& m) { return m.first == kind; });
    if (model == m_token_models.end()) {
        Token* read = nullptr;
        create_item_from_skin(SkinPath(("items." + std::string(kind.c_str())).c_str()), read);
        m_token_models.emplace_back(kind, SharedPtr<Token>(read));
        model = m_token_models.end() - 1;
    }
    Token* token = clone<Token>(model->second.get());
    if (!token) {
        report_assertion("Game/field", __LINE__, "Token kind without a token.");
        return SharedPtr<Token>();
    }
    token->own_skin_sprites();
    return SharedPtr<Token>(token);
}

void Field::fill_empty_cells(const Rect<int>& rect, const std::function<bool(const Vector2<int>&)>& predicate)
{
    TokenGrid grid;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const Vector2<int> p(x, y);
            const Cell* cell = cell_at(p);
            if (!predicate(p) || !cell || cell->token() || cell->clean() > 0)
                continue;
            grid.resize(5, 5);
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const Cell* near = cell_at(Vector2<int>(x + dx, y + dy));
                    grid.set_token(Vector2<int>(dx + 2, dy + 2), near ? near->token() : nullptr);
                }
            }
            const auto makes_run = [&grid](const SharedPtr<Token>& token) {
                grid.set_token(Vector2<int>(2, 2), token.get());
                return grid.find_matches(TokenGrid::MatchCallback());
            };
            // As many draws as there are kinds; when they all make a run,
            // each kind that may be drawn is tried once, and the last stays.
            SharedPtr<Token> token;
            bool runs = true;
            for (std::size_t attempt = 0; runs && (attempt == 0 || attempt < m_kinds.size()); ++attempt) {
                token = random_token();
                if (!token)
                    return;
                runs = makes_run(token);
            }
            for (std::size_t i = 0; runs && i < m_kinds.size(); ++i) {
                if (m_kinds[i].weight <= 0 || m_kinds[i].kind == m_banned_kind)
                    continue;
                if (SharedPtr<Token> other = make_token(m_kinds[i].kind)) {
                    token = other;
                    runs = makes_run(token);
                }
            }
            if (!token)
                return;
            token->set_cell(p);
            add_new_token(token.get());
        }
    }
}

} // namespace vek
