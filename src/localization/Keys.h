/*
 * Two preprocessor lists feed one class, which expands them into compile-time string constants.
 * Each list macro takes the name of another macro and applies it to its entries in order, so an
 * edit to a list reaches every place that expands it. The lists stay defined after the class, so a
 * file that includes this header can expand them again with a macro of its own, while the helper
 * that writes the constants is removed once it has been used. All() returns a span, so a caller
 * gets a view of the keys and owns no storage.
 */
#pragma once

#include <span>
#include <string_view>

// Every text key of the game, once. Keys turns each entry into a constant and Texts into a
// property, so the two can never drift apart, and the shipped table is checked against
// Keys::All(). The spelling is the table's: "GDRP_" and "Notificatiion6_title" are the keys the
// file has always used.
#define ORVIA_LOCALIZATION_TEXT_KEYS(X)                 \
    X(AppName)                                          \
    X(GDRP_Welcome_Header)                              \
    X(GDRP_Welcome_Content)                             \
    X(GDRP_First_Header)                                \
    X(GDRP_First_Content1)                              \
    X(GDRP_First_Content2)                              \
    X(GDRP_Second_Header)                               \
    X(GDRP_Second_Content1)                             \
    X(GDRP_Second_Content2)                             \
    X(GDRP_Second_Label)                                \
    X(GDRP_Third_Content)                               \
    X(Button_Accept)                                    \
    X(Button_SaveAndExit)                               \
    X(Button_Back)                                      \
    X(Message_UserChoice)                               \
    X(CategoryName_all)                                 \
    X(CategoryName_city)                                \
    X(CategoryName_nature)                              \
    X(CategoryName_flowers)                             \
    X(CategoryName_animals)                             \
    X(CategoryName_user_choice)                         \
    X(CategoryName_places)                              \
    X(CategoryName_interior)                            \
    X(CategoryName_fantasy)                             \
    X(CategoryName_birds)                               \
    X(CategoryName_people)                              \
    X(CategoryName_editor_choice)                       \
    X(CategoryName_other)                               \
    X(CategoryName_cartoon)                             \
    X(CategoryName_rare)                                \
    X(CategoryName_popart)                              \
    X(CategoryName_noir)                                \
    X(CategoryName_wild)                                \
    X(CategoryDescription_all)                          \
    X(CategoryDescription_city)                         \
    X(CategoryDescription_nature)                       \
    X(CategoryDescription_flowers)                      \
    X(CategoryDescription_user_choice)                  \
    X(CategoryDescription_interior)                     \
    X(CategoryDescription_animals)                      \
    X(CategoryDescription_places)                       \
    X(CategoryDescription_fantasy)                      \
    X(CategoryDescription_birds)                        \
    X(CategoryDescription_cartoon)                      \
    X(CategoryDescription_rare)                         \
    X(Button_Continue)                                  \
    X(Button_Restart)                                   \
    X(Button_Ok)                                        \
    X(Button_Yes)                                       \
    X(Button_No)                                        \
    X(Message_ExitGame)                                 \
    X(Message_On)                                       \
    X(Message_Off)                                      \
    X(Label_Settings)                                   \
    X(Label_Music)                                      \
    X(Label_Sounds)                                     \
    X(Label_Vibration)                                  \
    X(Label_ShowPassedLevels)                           \
    X(Label_MoreGames)                                  \
    X(Label_RateAndReview)                              \
    X(Label_Policy)                                     \
    X(Label_Terms)                                      \
    X(Label_TermsOfUse)                                 \
    X(Label_Gallery)                                    \
    X(Label_RecommendedForYou)                          \
    X(Label_LevelsGallery)                              \
    X(Message_GalleryEmpty)                             \
    X(Message_WellDone)                                 \
    X(Message_FindMore)                                 \
    X(Message_YouFoundObjects)                          \
    X(Button_MainScreen)                                \
    X(Button_TryAgain)                                  \
    X(Message_CheckConnection)                          \
    X(Message_ServerError)                              \
    X(Message_NoAds)                                    \
    X(Button_Retry)                                     \
    X(Error_NoInternet)                                 \
    X(Error_CheckConnection)                            \
    X(Error_Label)                                      \
    X(Error_OutOfMemory)                                \
    X(Error_NoAd)                                       \
    X(Error_AdNotAvailable)                             \
    X(Error_CannotSave)                                 \
    X(Message_SaveDiskFull)                             \
    X(Message_SaveNoPermission)                         \
    X(Message_SaveFailed)                               \
    X(LocalNotificationsTitles_Notification1_title)     \
    X(LocalNotificationsTitles_Notification2_title)     \
    X(LocalNotificationsTitles_Notification3_title)     \
    X(LocalNotificationsMessages_Notification1_subtitle) \
    X(LocalNotificationsMessages_Notification2_subtitle) \
    X(LocalNotificationsMessages_Notification3_subtitle) \
    X(Notification4_title)                              \
    X(Notification4_subtitle)                           \
    X(Notification5_title)                              \
    X(Notification5_subtitle)                           \
    X(Notificatiion6_title)                             \
    X(Notification6_subtitle)                           \
    X(Button_contactUs)                                 \
    X(Button_rate)                                      \
    X(Review_Title)                                     \
    X(Review_Message)                                   \
    X(Button_RateNow)                                   \
    X(Button_NotNow)

// The names and descriptions of the maker's other games, which the cross-promotion settings
// asset refers to by key. They are content rather than screens of this game, so Texts has no
// properties for them; they are read by key.
#define ORVIA_LOCALIZATION_CROSS_PROMO_KEYS(X) \
    X(CrossPromo_SpotTheDifference_Name)       \
    X(CrossPromo_SpotTheDifference_Description) \
    X(CrossPromo_Jigsaw_Name)                  \
    X(CrossPromo_Jigsaw_Description)           \
    X(CrossPromo_Mahjong_Name)                 \
    X(CrossPromo_Mahjong_Description)

namespace orvia::Localization {

// One constant per text key, equal to the key itself (Keys::Button_Ok == "Button_Ok"), for the
// places that look texts up by key: text bindings, toggles, settings assets. Stateless.
class Keys {
public:
// The # operator turns the argument into a string literal, so X(Button_Ok) becomes a member named
// Button_Ok that holds the text "Button_Ok". An entry therefore has to be a valid C++ identifier:
// a key with a space or a hyphen, or one that starts with a digit, cannot be listed. The match
// with the table is exact, letter case included. A static constexpr member is implicitly inline,
// so many source files can include this header without a separate definition, and each view points
// at a literal that lives as long as the program.
#define ORVIA_LOCALIZATION_KEY_CONSTANT(name) static constexpr std::string_view name = #name;
    // Both lists expand into the same class scope, so an entry written twice, or present in both
    // lists, is a redeclaration and does not compile. For the same reason no entry can be called
    // All, which is the function below. To append a key, put a backslash at the end of the list's
    // present last line and add X(NewKey) after it; without the backslash the macro ends early.
    // LocalizationDocument joins a row's group and name with an underscore, so group "Button" with
    // name "Ok" matches Button_Ok, and so does an empty group with the whole key as name.
    ORVIA_LOCALIZATION_TEXT_KEYS(ORVIA_LOCALIZATION_KEY_CONSTANT)
    ORVIA_LOCALIZATION_CROSS_PROMO_KEYS(ORVIA_LOCALIZATION_KEY_CONSTANT)
#undef ORVIA_LOCALIZATION_KEY_CONSTANT

    // Every key above, the game's own texts first and the cross-promotion ones after them.
    static std::span<const std::string_view> All();
};

}  // namespace orvia::Localization
