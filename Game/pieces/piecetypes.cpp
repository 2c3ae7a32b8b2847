// The field and the piece classes, known to the type registry by their full
// names with the one base the registry knows. Map files and saved fields
// store these names: they must not change.
#include "Game/pieces/piecetypes.h"

#include "Game/data/gametypes.h"
#include "Game/field/field.h"
#include "Game/pieces/bigtoken.h"
#include "Game/pieces/block.h"
#include "Game/pieces/box.h"
#include "Game/pieces/bug.h"
#include "Game/pieces/car.h"
#include "Game/pieces/cargo.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/decor.h"
#include "Game/pieces/demon.h"
#include "Game/pieces/head.h"
#include "Game/pieces/item.h"
#include "Game/pieces/lock.h"
#include "Game/pieces/nippers.h"
#include "Game/pieces/prize.h"
#include "Game/pieces/token.h"

#include "sprite/spritetypes.h"

#include "base/typedesc.h"

namespace vek {

namespace {

using rtti::register_class;

struct PiecetypesRegistration {
    PiecetypesRegistration()
    {
        sprite_types_anchor();
        // Items, their kinds with the class they derive from.
        register_class<Item>();
        register_class<Token, Item>();
        register_class<BigToken, Token>();
        register_class<Block, BigToken>();
        register_class<Lock, BigToken>();
        register_class<Cargo, Token>();
        register_class<Prize, Token>();
        register_class<Box, Token>();
        register_class<Bug, Token>();
        register_class<Car, Token>();
        register_class<Head, Car>();
        register_class<Decor, Item>();
        register_class<Demon, Item>();
        register_class<Nippers, Item>();
        register_class<Cell>();
        register_class<Field>();
    }
};
const PiecetypesRegistration s_piecetypes_registration;

} // namespace

void piece_types_anchor() {}

} // namespace vek
