/*
 * Holds fixed tables of emoji, one for each theme, and picks a theme by its name or by a level's
 * tags. A tag is first turned into a theme name, which is then looked up in the list of themes, so
 * both ways end in the same search and share one fallback. The data is constant and built at
 * compile time, so lookups need no setup and no lock, and the references and spans handed out stay
 * valid for the whole run.
 */
#include "demo/SceneThemes.h"

#include <algorithm>
#include <array>

namespace orvia {

namespace {

// The third field is needed only where the family differs from the id. The wilted flower joins the
// rose's family this way, while the apple's family equals its id and so gives the same name as
// leaving it out.
constexpr SceneGlyph Garden[] = {
    {"cherry-blossom", "🌸"}, {"blossom", "🌼"}, {"sunflower", "🌻"}, {"tulip", "🌷"}, {"rose", "🌹", "rose"},
    {"wilted-flower", "🥀", "rose"}, {"hibiscus", "🌺"}, {"clover", "🍀"}, {"herb", "🌿"}, {"leaves", "🍃"},
    {"fallen-leaf", "🍂"}, {"maple-leaf", "🍁"}, {"seedling", "🌱"}, {"cactus", "🌵"}, {"potted-plant", "🪴"},
    {"mushroom", "🍄"}, {"snail", "🐌"}, {"ladybird", "🐞"}, {"butterfly", "🦋"}, {"bee", "🐝"},
    {"caterpillar", "🐛"}, {"frog", "🐸"}, {"bird", "🐦"}, {"carrot", "🥕"}, {"tomato", "🍅"},
    {"corn", "🌽"}, {"cucumber", "🥒"}, {"strawberry", "🍓"}, {"apple", "🍎", "apple"}, {"pear", "🍐"},
    {"cherries", "🍒"}, {"lettuce", "🥬"}, {"onion", "🧅"}, {"basket", "🧺"}, {"bucket", "🪣"},
    {"chestnut", "🌰"}, {"hedgehog", "🦔"}, {"rock", "🪨"}, {"log", "🪵"}, {"gloves", "🧤"},
    {"sun-hat", "👒"}, {"sheaf", "🌾"}, {"pumpkin", "🎃"}, {"lemon", "🍋"}, {"blueberries", "🫐"},
    {"worm", "🪱"}, {"cricket", "🦗"}, {"watering-can", "🚿"}, {"broccoli", "🥦"}, {"garlic", "🧄"},
};

// A family name need not be an id: coffee and tea share "cup", which no entry here is called.
// Lemon, garlic and carrot are in the garden table too, so ids are not unique across themes.
constexpr SceneGlyph Kitchen[] = {
    {"frying-pan", "🍳"}, {"spoon", "🥄"}, {"cutlery", "🍴"}, {"knife", "🔪"}, {"bowl", "🥣", "bowl"},
    {"teapot", "🫖"}, {"coffee", "☕", "cup"}, {"tea", "🍵", "cup"}, {"salt", "🧂"}, {"milk", "🥛"},
    {"cheese", "🧀"}, {"egg", "🥚"}, {"bread", "🍞"}, {"croissant", "🥐"}, {"baguette", "🥖"},
    {"pretzel", "🥨"}, {"bagel", "🥯"}, {"butter", "🧈"}, {"honey", "🍯"}, {"lemon", "🍋"},
    {"orange", "🍊"}, {"grapes", "🍇"}, {"watermelon", "🍉"}, {"banana", "🍌"}, {"kiwi", "🥝"},
    {"aubergine", "🍆"}, {"broccoli", "🥦"}, {"garlic", "🧄"}, {"cookie", "🍪"}, {"doughnut", "🍩"},
    {"cupcake", "🧁", "cake"}, {"cake", "🍰", "cake"}, {"pie", "🥧"}, {"pizza", "🍕"}, {"burger", "🍔"},
    {"hot-dog", "🌭"}, {"tin", "🥫"}, {"wine", "🍷"}, {"juice", "🧃"}, {"soda", "🥤"},
    {"jar", "🫙"}, {"cherries", "🍒"}, {"coconut", "🥥"}, {"peach", "🍑"}, {"avocado", "🥑"},
    {"carrot", "🥕"}, {"waffle", "🧇"}, {"pancakes", "🥞"}, {"chocolate", "🍫"}, {"candy", "🍬"},
    {"lollipop", "🍭"}, {"rice-ball", "🍙"}, {"pepper", "🫑"}, {"pot", "🍲", "bowl"},
};

// A family must be spelt alike in its entries: mouse and hamster belong together only because both
// say "rodent".
constexpr SceneGlyph Menagerie[] = {
    {"dog", "🐶"}, {"cat", "🐱"}, {"mouse", "🐭", "rodent"}, {"hamster", "🐹", "rodent"}, {"rabbit", "🐰"},
    {"fox", "🦊"}, {"bear", "🐻"}, {"panda", "🐼"}, {"koala", "🐨"}, {"tiger", "🐯"},
    {"lion", "🦁"}, {"cow", "🐮"}, {"pig", "🐷"}, {"frog", "🐸"}, {"monkey", "🐵"},
    {"chicken", "🐔", "chicken"}, {"penguin", "🐧"}, {"chick", "🐤", "chicken"}, {"duck", "🦆"}, {"owl", "🦉"},
    {"horse", "🐴", "horse"}, {"unicorn", "🦄", "horse"}, {"bee", "🐝"}, {"butterfly", "🦋"}, {"snail", "🐌"},
    {"ladybird", "🐞"}, {"turtle", "🐢"}, {"snake", "🐍"}, {"lizard", "🦎"}, {"octopus", "🐙"},
    {"crab", "🦀"}, {"fish", "🐟", "fish"}, {"tropical-fish", "🐠", "fish"}, {"dolphin", "🐬"}, {"whale", "🐳"},
    {"parrot", "🦜"}, {"flamingo", "🦩"}, {"hedgehog", "🦔"}, {"giraffe", "🦒"}, {"zebra", "🦓"},
    {"elephant", "🐘"}, {"camel", "🐪"}, {"sheep", "🐑"}, {"goat", "🐐"}, {"swan", "🦢"},
    {"peacock", "🦚"}, {"lobster", "🦞"}, {"bone", "🦴"}, {"yarn", "🧶"}, {"paw-prints", "🐾"},
};

// The id "boot" is also in the attic table with a different emoji, so an id alone does not settle
// the glyph; the theme is needed too.
constexpr SceneGlyph Travel[] = {
    {"luggage", "🧳"}, {"compass", "🧭"}, {"camera", "📷"}, {"backpack", "🎒"}, {"statue", "🗽"},
    {"tower", "🗼"}, {"sailboat", "⛵", "boat"}, {"locomotive", "🚂"}, {"car", "🚗", "car"}, {"bicycle", "🚲"},
    {"scooter", "🛴"}, {"bus", "🚌"}, {"taxi", "🚕", "car"}, {"rocket", "🚀"}, {"canoe", "🛶", "boat"},
    {"anchor", "⚓"}, {"castle", "🏰"}, {"house", "🏠"}, {"tent", "⛺"}, {"ferris-wheel", "🎡"},
    {"carousel", "🎠"}, {"volcano", "🌋"}, {"mountain", "🗻"}, {"shell", "🐚"}, {"kite", "🪁"},
    {"balloon", "🎈"}, {"sun-hat", "👒"}, {"trainer", "👟", "shoe"}, {"cap", "🧢"}, {"boot", "🥾", "shoe"},
    {"sandal", "🩴", "shoe"}, {"glasses", "👓"}, {"watch", "⌚"}, {"phone", "📱"}, {"torch", "🔦"},
    {"lotion", "🧴"}, {"toothbrush", "🪥"}, {"ticket", "🎫"}, {"postbox", "📮"}, {"parcel", "📦"},
    {"teddy-bear", "🧸"}, {"guitar", "🎸", "guitar"}, {"drum", "🥁"}, {"helicopter", "🚁"}, {"moped", "🛵"},
    {"speedboat", "🚤", "boat"}, {"globe", "🌍"}, {"fuel-pump", "⛽"}, {"map-pin", "📍"}, {"shaved-ice", "🍧"},
};

// Families reach across tables: the banjo carries the family of the guitar, which is listed under
// travel and attic but not here, so the two still count as alike when objects of several themes
// are mixed.
constexpr SceneGlyph Treasure[] = {
    {"gem", "💎"}, {"ring", "💍"}, {"crown", "👑"}, {"trophy", "🏆"}, {"medal", "🏅"},
    {"coin", "🪙"}, {"key", "🔑"}, {"amphora", "🏺"}, {"crystal-ball", "🔮"}, {"beads", "📿"},
    {"violin", "🎻"}, {"trumpet", "🎺"}, {"hourglass", "⏳"}, {"alarm-clock", "⏰"}, {"bell", "🔔"},
    {"nazar", "🧿"}, {"mirror", "🪞"}, {"oil-lamp", "🪔"}, {"money-bag", "💰"}, {"gift", "🎁"},
    {"red-envelope", "🧧"}, {"ribbon", "🎀"}, {"wand", "🪄"}, {"scroll", "📜"}, {"open-book", "📖", "book"},
    {"closed-book", "📕", "book"}, {"telescope", "🔭"}, {"microscope", "🔬"}, {"test-tube", "🧪"}, {"banjo", "🪕", "guitar"},
    {"saxophone", "🎷"}, {"accordion", "🪗"}, {"lantern", "🏮"}, {"theatre-masks", "🎭"}, {"top-hat", "🎩"},
    {"peacock", "🦚"}, {"shell", "🐚"}, {"nesting-doll", "🪆"}, {"die", "🎲"}, {"puzzle-piece", "🧩"},
    {"pinata", "🪅"}, {"moai", "🗿"}, {"light-bulb", "💡"}, {"padlock", "🔒"}, {"magnet", "🧲"},
    {"fan", "🪭"}, {"harp", "🪉"}, {"sword", "🗡"}, {"shield", "🛡"}, {"feather", "🪶"},
};

// Five balls share one family, so choosing one as an item rules out the other four as decoys. A
// large family leaves fewer decoys to draw from.
constexpr SceneGlyph Attic[] = {
    {"hammer", "🔨"}, {"wrench", "🔧"}, {"screwdriver", "🪛"}, {"saw", "🪚"}, {"bolt", "🔩"},
    {"toolbox", "🧰"}, {"ladder", "🪜"}, {"magnet", "🧲"}, {"torch", "🔦"}, {"light-bulb", "💡"},
    {"paperclip", "📎"}, {"set-square", "📐", "ruler"}, {"ruler", "📏", "ruler"}, {"pin", "📌"}, {"safety-pin", "🧷"},
    {"thread", "🧵"}, {"yarn", "🧶"}, {"socks", "🧦"}, {"gloves", "🧤"}, {"scarf", "🧣"},
    {"top-hat", "🎩"}, {"shoe", "👞", "shoe"}, {"boot", "👢", "shoe"}, {"teddy-bear", "🧸"}, {"yo-yo", "🪀"},
    {"die", "🎲"}, {"puzzle-piece", "🧩"}, {"dart", "🎯"}, {"football", "⚽", "ball"}, {"basketball", "🏀", "ball"},
    {"rugby-ball", "🏈", "ball"}, {"baseball", "⚾", "ball"}, {"tennis-ball", "🎾", "ball"}, {"boomerang", "🪃"},
    {"palette", "🎨"}, {"books", "📚", "book"}, {"radio", "📻"}, {"alarm-clock", "⏰"}, {"bell", "🔔"},
    {"gift", "🎁"}, {"parcel", "📦"}, {"bucket", "🪣"}, {"broom", "🧹"}, {"basket", "🧺"},
    {"chair", "🪑"}, {"extinguisher", "🧯"}, {"battery", "🔋"}, {"floppy-disk", "💾"}, {"disc", "💿"},
    {"camera", "📷"}, {"guitar", "🎸", "guitar"}, {"violin", "🎻"}, {"nesting-doll", "🪆"}, {"sponge", "🧽"},
    {"soap", "🧼"}, {"lotion", "🧴"}, {"kite", "🪁"}, {"umbrella", "☂"}, {"candle", "🕯"},
};

// The attic must stay last, because Named falls back to the last entry. The size is written out
// and has to grow with the list: too many entries fail to compile, while too few leave a null name
// that the comparison in Named cannot take.
constexpr std::array<SceneTheme, 6> Themes{{
    {"garden", Garden},
    {"kitchen", Kitchen},
    {"menagerie", Menagerie},
    {"travel", Travel},
    {"treasure", Treasure},
    {"attic", Attic},
}};

// Refers to a theme by name, not by position, so only the place of the last entry in Themes
// matters.
struct TagTheme {
    const char* Tag;
    const char* Theme;
};

// Each theme name must match one in Themes exactly; a misspelt one would raise no error and
// quietly give the attic.
constexpr TagTheme TagThemes[] = {
    {"nature", "garden"}, {"city", "kitchen"}, {"animals", "menagerie"}, {"places", "travel"}, {"rare", "treasure"},
};

}  // namespace

std::span<const SceneTheme> SceneThemes::All() { return Themes; }

// The whole text is compared, case included: "travel" finds its theme, while "Travel" runs through
// the list and gets the fallback. A caller that must know whether a name exists has to check the
// Name of the result.
const SceneTheme& SceneThemes::Named(std::string_view name) {
    for (const SceneTheme& theme : Themes) {
        if (name == theme.Name) {
            return theme;
        }
    }
    return Themes.back();
}

// For {"city", "animals"} the result is the kitchen; for {"unknown", "animals"} it is the attic,
// since the second tag is not tried.
const SceneTheme& SceneThemes::ForTags(const std::vector<std::string>& tags) {
    if (!tags.empty()) {
        for (const TagTheme& entry : TagThemes) {
            if (tags.front() == entry.Tag) {
                return Named(entry.Theme);
            }
        }
    }
    return Named("attic");
}

}  // namespace orvia
