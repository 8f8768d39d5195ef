#pragma once
// The kit's view, control and screen types by name only. A header that merely holds or passes
// pointers and references to them includes this in place of their headers; the .cpp that calls
// their members includes the full header.

namespace kit {

// Responders, views and windows.
class Responder;
class View;
class Window;
class Application;
class ApplicationDelegate;
struct Animation;
struct Layer;
struct Touch;

// Controls and plain views.
class ActivityIndicatorView;
class Button;
class Control;
class DatePicker;
class ImageView;
class Label;
class PageControl;
class PickerView;
class PickerViewDataSource;
class PickerViewDelegate;
class ProgressHUD;
class ProgressHUDDelegate;
class ProgressView;
class SearchBar;
class SearchBarDelegate;
class Switch;
class TextField;
class TextFieldDelegate;
class TextView;
class TextViewDelegate;
class AttributedString;

// Bars.
class BarButtonItem;
class NavigationBar;
class NavigationBarDelegate;
class NavigationItem;
class TabBar;
class TabBarDelegate;
class TabBarItem;
class Toolbar;

// Scrolling lists.
class ScrollView;
class ScrollViewDelegate;
class TableView;
class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;
class TableViewHeaderFooterView;
class RefreshTableView;
class RefreshTableViewDelegate;
class CollectionView;
class CollectionViewCell;
class CollectionViewDataSource;
class CollectionViewDelegate;
class CollectionViewFlowLayout;
class CollectionReusableView;

// Screens and alerts.
class ViewController;
class NavigationController;
class NavigationControllerDelegate;
class TabBarController;
class TabBarControllerDelegate;
class ScreenRegistry;
class AlertAction;
class AlertController;
class AlertView;
class AlertViewDelegate;
class ActionSheet;
class ActionSheetDelegate;
class ToastCenter;

// Gestures and the keyboard.
class GestureRecognizer;
class GestureRecognizerDelegate;
class TapGestureRecognizer;
class LongPressGestureRecognizer;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class SwipeGestureRecognizer;
class Keyboard;
class KeyboardManager;

} // namespace kit
