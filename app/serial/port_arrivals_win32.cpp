#include "serial/port_arrivals.h"

#include <QDebug>
#include <QMetaObject>
#include <windows.h>
#include <dbt.h>

namespace pelmora {
namespace {

// GUID_DEVINTERFACE_COMPORT: the interface every COM port's driver registers.
constexpr GUID kComPortInterface = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

constexpr wchar_t kWindowClass[] = L"PelmoraPortArrivals";

// A hidden top-level window: the system broadcasts device and power changes to top-level
// windows only (a message-only window hears none of them), and Qt's event loop dispatches its
// messages like those of any window of the thread.
//  - WM_DEVICECHANGE / DBT_DEVICEARRIVAL for the COM-port interface, registered below, when a
//    USB adapter's port appears; DBT_DEVTYP_PORT comes by broadcast for ports of older
//    drivers; DBT_DEVNODES_CHANGED for any device, as a catch-all.
//  - WM_POWERBROADCAST / PBT_APMRESUMEAUTOMATIC after sleep or hibernation.
class WindowArrivals : public PortArrivals
{
public:
    WindowArrivals()
    {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &WindowArrivals::windowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        // A second watch finds the class registered already.
        if (RegisterClassW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            qInfo() << "cannot watch for ports coming back: window class, error" << GetLastError();
            return;
        }
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, nullptr);
        if (window_ == nullptr) {
            qInfo() << "cannot watch for ports coming back: window, error" << GetLastError();
            return;
        }
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = kComPortInterface;
        notification_ = RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        if (notification_ == nullptr)
            qInfo() << "no COM-port arrival notification, error" << GetLastError()
                    << "; the broadcasts still tell";
    }

    ~WindowArrivals() override
    {
        if (notification_ != nullptr)
            UnregisterDeviceNotification(notification_);
        if (window_ != nullptr) {
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
        }
    }

    WindowArrivals(const WindowArrivals&) = delete;
    WindowArrivals& operator=(const WindowArrivals&) = delete;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l)
    {
        auto* self = reinterpret_cast<WindowArrivals*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && self->tells(message, w, l))
            // The system waits for this window's answer: the port is opened afterwards, from
            // the event loop.
            QMetaObject::invokeMethod(self, &PortArrivals::arrived, Qt::QueuedConnection);
        if (message == WM_DEVICECHANGE || message == WM_POWERBROADCAST)
            return TRUE;
        return DefWindowProcW(window, message, w, l);
    }

    static bool tells(UINT message, WPARAM w, LPARAM l)
    {
        if (message == WM_POWERBROADCAST)
            return w == PBT_APMRESUMEAUTOMATIC || w == PBT_APMRESUMESUSPEND;
        if (message != WM_DEVICECHANGE)
            return false;
        if (w == DBT_DEVNODES_CHANGED)
            return true;
        if (w != DBT_DEVICEARRIVAL || l == 0)
            return false;
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(l);
        return header->dbch_devicetype == DBT_DEVTYP_PORT ||
               header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE;
    }

    HWND window_ = nullptr;
    HDEVNOTIFY notification_ = nullptr;
};

} // namespace

std::unique_ptr<PortArrivals> watchPortArrivals()
{
    return std::make_unique<WindowArrivals>();
}

} // namespace pelmora
