#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <functional>

class BannerStrip;
class QMdiArea;
class QMdiSubWindow;

// The main window: menus that open the working windows as child windows of its client area, one instance
// each, a banner strip along the top and "MDI.BMP" stretched over the client area.
class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIForm1(QWidget* parent = nullptr);
    ~MDIForm1() override;

    QMdiArea* mdiArea() const { return m_area; }
    BannerStrip* banner() const { return m_banner; }

    // The open window of that form name, if any.
    QMdiSubWindow* findWindow(const QString& formName) const;
    // Shows the form's one instance (created through its registered factory when not open, under the
    // hourglass) and brings it to the front. Nothing opens for a form that nobody registered.
    QMdiSubWindow* openWindow(const QString& formName);
    QMdiSubWindow* showAbout();

    // The picture stretched over the client area; "MDI.BMP" in the program's folder unless set otherwise.
    QString backgroundFile() const { return m_backgroundFile; }
    void setBackgroundFile(const QString& path);
    // What the client area shows now: the stretched picture, or a null pixmap when there is none.
    QPixmap backgroundPicture() const { return m_background; }
    int backgroundBuilds() const { return m_backgroundBuilds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QMdiSubWindow* showOne(const QString& formName, const std::function<QWidget*()>& create, bool hourglass);
    void rebuildBackground();
    void refreshScrollRange();

    BannerStrip* m_banner = nullptr;
    QMdiArea* m_area = nullptr;
    QString m_backgroundFile;
    QPixmap m_background;
    int m_backgroundBuilds = 0;
    // Between a Ctrl+Tab and the letting go of Ctrl, when the area activates the window chosen.
    bool m_switchingByKeys = false;
};

namespace app {

// Shows the one main window maximised and brings it to the front, creating it the first time.
MDIForm1* showMainWindow();
// The main window once shown, else null.
MDIForm1* mainWindow();

} // namespace app
